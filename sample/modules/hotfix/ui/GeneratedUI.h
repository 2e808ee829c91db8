#pragma once
// Generated from the sample game's UI templates, rewritten on every run of the generator
// (docs/ui-codegen.md): for each template a base class with one member per bound name of its
// three tables, and the function that returns the records of every UI class. The game's own
// classes derive from the bases (LobbyUI.h).

#include <vector>

#include "engine/hotload/ModuleApi.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/Text.h"
#include "ui/binding/UIDataValues.h"
#include "ui/binding/UIEvent.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/UIBindCDETable.h"
#include "ui/panels/UIBindVo.h"

namespace Corvid::Nebo::UI {

// Template "LobbyPanel" of the package "Lobby".
class LobbyPanelBase : public LumoFramework::BasePanel {
public:
    // Fills the members from the tables of the template's root table, each by its name; false
    // when a name is missing (logged by the table). Empties them again. The UI object's binding
    // and unbinding steps call these.
    bool BindTables(const LumoFramework::UIBindCDETable& table);
    void UnbindTables();

protected:
    void UIBind() override;
    void UnUIBind() override { UnbindTables(); }

    engine::Text* u_ComTitle = nullptr;
    engine::Text* u_ComLevel = nullptr;
    engine::Button* u_ComStart = nullptr;
    engine::LoopVerticalScrollRect* u_ComStageList = nullptr;
    LumoBind::UIDataValueString* u_DataTitle = nullptr;
    LumoBind::UIDataValueInt* u_DataLevel = nullptr;
    LumoBind::UIEventP0* u_EventStart = nullptr;
};

// Template "LobbyInfoView" of the package "Lobby", a view standing inside LobbyPanel.
class LobbyInfoViewBase : public LumoFramework::BaseView {
public:
    bool BindTables(const LumoFramework::UIBindCDETable& table);
    void UnbindTables();

protected:
    void UIBind() override;
    void UnUIBind() override { UnbindTables(); }

    engine::Text* u_ComNotice = nullptr;
    engine::Button* u_ComClose = nullptr;
    LumoBind::UIDataValueString* u_DataNotice = nullptr;
    LumoBind::UIEventP0* u_EventClose = nullptr;
};

// Template "LobbyItem" of the package "Lobby", a cell of the panel's stage list.
class LobbyItemBase : public LumoFramework::BaseComponent {
public:
    bool BindTables(const LumoFramework::UIBindCDETable& table);
    void UnbindTables();

protected:
    void UIBind() override;
    void UnUIBind() override { UnbindTables(); }

    engine::Text* u_ComName = nullptr;
    LumoBind::UIDataValueString* u_DataName = nullptr;
};

// One record per UI class.
std::vector<LumoFramework::UIBindVo> GetAllUIBindVo();

// Registers the UI classes with the engine's type registry and hands the records over; the
// module's registration function calls it.
void RegisterUITypes(engine::hotload::ModuleTypes& types);

}  // namespace Corvid::Nebo::UI
