#pragma once
// The sample game's own UI classes: written once by the generator, then the game's. Behaviour
// goes here; the bound members come from the generated bases.
//
// The lobby panel shows a title, a level and a list of StageCount stages (one LobbyItem cell per
// visible stage), and opens its notice view; Start opens the notice again, the notice's Close
// closes it. The cells are made synchronously by the list, and a template in the asset package
// loads only asynchronously, so the panel loads the cell template before it fills the list and
// keeps it loaded while it lives.

#include <memory>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/templates/TemplateAsset.h"
#include "sample/modules/hotfix/ui/GeneratedUI.h"
#include "ui/binding/UIEvent.h"
#include "ui/panels/LumoLoopScroll.h"

namespace Corvid::Nebo::UI {

class LobbyItem : public LobbyItemBase {
public:
    // Shows one stage.
    void Show(const std::string& stageName);
};

class LobbyInfoView : public LobbyInfoViewBase {
protected:
    void Initialize() override;
    void UnUIBind() override;
    engine::Task<bool> OnOpen() override;

private:
    void OnCloseClicked() { Close(); }

    LumoBind::UIEventHandleP0 m_OnClose;
};

class LobbyPanel : public LobbyPanelBase {
public:
    using StageList = LumoFramework::LumoLoopScroll<std::string, LobbyItem>;

    static constexpr int StageCount = 300;
    static constexpr const char* Title = "Corvid Lobby";
    static constexpr int Level = 12;

    // The names the stage list shows: "Stage 1" ... "Stage <StageCount>".
    static std::vector<std::string> StageNames();

    // The list over the stages; none before the panel is initialised or without its control.
    StageList* Stages() const { return m_StageList.get(); }

protected:
    void Initialize() override;
    void UnUIBind() override;
    void OnDestroy() override;
    engine::Task<bool> OnOpen() override;

private:
    void OnStartClicked() { OpenView<LobbyInfoView>(); }

    std::unique_ptr<StageList> m_StageList;
    LumoBind::UIEventHandleP0 m_OnStart;
    // One reference to the cell template, held from the first open until the panel goes.
    engine::Ref<engine::TemplateAsset> m_ItemTemplate;
};

}  // namespace Corvid::Nebo::UI
