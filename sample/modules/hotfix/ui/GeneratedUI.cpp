// Generated with GeneratedUI.h.

#include "sample/modules/hotfix/ui/GeneratedUI.h"

#include <optional>

#include "sample/modules/hotfix/ui/LobbyUI.h"
#include "ui/panels/UIBindHelper.h"

namespace Corvid::Nebo::UI {

namespace {

// Sets `member` to what the lookup found; whether it found something.
template <class T>
bool Take(T*& member, T* found) {
    // Stored even when the lookup found nothing, so binding a second time can't leave a pointer
    // from an earlier table behind.
    member = found;
    return found != nullptr;
}

// The three lookup tables a root table names; none unless all three are there.
struct Tables {
    // References into the root table's lookup tables, so a Tables value is for use within one
    // BindTables call and must not be kept longer than those tables.
    LumoBind::UIBindComponentTable& components;
    LumoBind::UIBindDataTable& data;
    LumoBind::UIBindEventTable& events;
};
// Checks all three handles before dereferencing any, so a caller holding a result can use each
// reference without a null check of its own.
std::optional<Tables> TablesOf(const LumoFramework::UIBindCDETable& table) {
    if (!table.ComponentTable || !table.DataTable || !table.EventTable) return std::nullopt;
    return Tables{*table.ComponentTable.Get(), *table.DataTable.Get(), *table.EventTable.Get()};
}

}  // namespace

// Drops the result of BindTables: a missing table or name doesn't stop the panel here, it only
// shows as null members. Code that uses a bound member therefore has to test it first, as
// LobbyPanel does.
void LobbyPanelBase::UIBind() {
    if (const LumoFramework::UIBindCDETable* table = CDETable()) BindTables(*table);
}

// Two kinds of failure return false. Without all three tables it leaves before touching any
// member, so they keep the values they had; with the tables there, each member is assigned and
// those not found become null.
bool LobbyPanelBase::BindTables(const LumoFramework::UIBindCDETable& table) {
    const std::optional<Tables> t = TablesOf(table);
    if (!t) return false;
    bool found = Take(u_ComTitle, t->components.FindComponent<engine::Text>("u_ComTitle"));
    // The &= evaluates its right side even when found is already false, which && would not. If
    // u_ComLevel is missing, found turns false here, yet u_ComStart and the members after it are
    // still bound.
    found &= Take(u_ComLevel, t->components.FindComponent<engine::Text>("u_ComLevel"));
    found &= Take(u_ComStart, t->components.FindComponent<engine::Button>("u_ComStart"));
    found &= Take(u_ComStageList,
                  t->components.FindComponent<engine::LoopVerticalScrollRect>("u_ComStageList"));
    found &= Take(u_DataTitle, t->data.FindDataValue<LumoBind::UIDataValueString>("u_DataTitle"));
    found &= Take(u_DataLevel, t->data.FindDataValue<LumoBind::UIDataValueInt>("u_DataLevel"));
    found &= Take(u_EventStart, t->events.FindEvent<LumoBind::UIEventP0>("u_EventStart"));
    return found;
}

// Only clears the pointers; nothing is deleted here. A member added to BindTables needs its line
// here too, or it would keep pointing at the old object after unbinding.
void LobbyPanelBase::UnbindTables() {
    u_ComTitle = nullptr;
    u_ComLevel = nullptr;
    u_ComStart = nullptr;
    u_ComStageList = nullptr;
    u_DataTitle = nullptr;
    u_DataLevel = nullptr;
    u_EventStart = nullptr;
}

void LobbyInfoViewBase::UIBind() {
    if (const LumoFramework::UIBindCDETable* table = CDETable()) BindTables(*table);
}

// Follows the same pattern as the panel's version: an early false leaves the members alone, a
// later false means at least one of them is now null.
bool LobbyInfoViewBase::BindTables(const LumoFramework::UIBindCDETable& table) {
    const std::optional<Tables> t = TablesOf(table);
    if (!t) return false;
    bool found = Take(u_ComNotice, t->components.FindComponent<engine::Text>("u_ComNotice"));
    found &= Take(u_ComClose, t->components.FindComponent<engine::Button>("u_ComClose"));
    found &= Take(u_DataNotice, t->data.FindDataValue<LumoBind::UIDataValueString>("u_DataNotice"));
    found &= Take(u_EventClose, t->events.FindEvent<LumoBind::UIEventP0>("u_EventClose"));
    return found;
}

void LobbyInfoViewBase::UnbindTables() {
    u_ComNotice = nullptr;
    u_ComClose = nullptr;
    u_DataNotice = nullptr;
    u_EventClose = nullptr;
}

// Without a root table nothing is bound and the members stay null from their initialisers, which
// LobbyItem::Show allows for.
void LobbyItemBase::UIBind() {
    if (const LumoFramework::UIBindCDETable* table = CDETable()) BindTables(*table);
}

bool LobbyItemBase::BindTables(const LumoFramework::UIBindCDETable& table) {
    const std::optional<Tables> t = TablesOf(table);
    if (!t) return false;
    bool found = Take(u_ComName, t->components.FindComponent<engine::Text>("u_ComName"));
    found &= Take(u_DataName, t->data.FindDataValue<LumoBind::UIDataValueString>("u_DataName"));
    return found;
}

void LobbyItemBase::UnbindTables() {
    u_ComName = nullptr;
    u_DataName = nullptr;
}

// Builds a fresh vector on each call. Each record pairs the framework base, the generated base and
// the game's class with a package and template name; the LobbyItem pair is the same one the panel
// passes when it loads its cell template.
std::vector<LumoFramework::UIBindVo> GetAllUIBindVo() {
    using namespace LumoFramework;
    return {
        UIBindVo::Of<BasePanel, LobbyPanelBase, LobbyPanel>("Lobby", "LobbyPanel"),
        UIBindVo::Of<BaseView, LobbyInfoViewBase, LobbyInfoView>("Lobby", "LobbyInfoView"),
        UIBindVo::Of<BaseComponent, LobbyItemBase, LobbyItem>("Lobby", "LobbyItem"),
    };
}

// Adds each generated base just before the game class deriving from it. The type names are plain
// strings, so renaming a class or namespace doesn't change them.
void RegisterUITypes(engine::hotload::ModuleTypes& types) {
    using namespace LumoFramework;
    types.Add(engine::TypeBuilder<LobbyPanelBase, BasePanel>("Corvid.Nebo.UI.LobbyPanelBase"));
    types.Add(engine::TypeBuilder<LobbyPanel, LobbyPanelBase>("Corvid.Nebo.UI.LobbyPanel"));
    types.Add(engine::TypeBuilder<LobbyInfoViewBase, BaseView>("Corvid.Nebo.UI.LobbyInfoViewBase"));
    types.Add(
        engine::TypeBuilder<LobbyInfoView, LobbyInfoViewBase>("Corvid.Nebo.UI.LobbyInfoView"));
    types.Add(engine::TypeBuilder<LobbyItemBase, BaseComponent>("Corvid.Nebo.UI.LobbyItemBase"));
    types.Add(engine::TypeBuilder<LobbyItem, LobbyItemBase>("Corvid.Nebo.UI.LobbyItem"));
    // Passes the function's address, not its result: the records are made when the function is
    // called, not during registration.
    UIBindHelper::SetInternalGameGetUIBindVoFunc(&GetAllUIBindVo);
}

}  // namespace Corvid::Nebo::UI
