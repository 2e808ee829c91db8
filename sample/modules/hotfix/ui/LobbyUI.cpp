/*
 * Drives the lobby panel, its notice and its stage cells through the members the generated bases
 * bind. Initialize subscribes to click events and builds the stage list, OnOpen fills in the data,
 * and UnUIBind ends the subscriptions before the base clears the bound pointers. Since a bound
 * member may be null, each use tests it first. The panel's OnOpen is a coroutine that can outlast
 * the panel, so it checks for that after waiting.
 */
#include "sample/modules/hotfix/ui/LobbyUI.h"

#include "engine/core/Log.h"
#include "ui/loading/LumoLoadHelper.h"

namespace Corvid::Nebo::UI {

using LumoFramework::LumoLoadHelper;

void LobbyItem::Show(const std::string& stageName) {
    if (u_DataName != nullptr) u_DataName->SetValue(stageName);
}

// ---- The notice -------------------------------------------------------------------------------

void LobbyInfoView::Initialize() {
    // The handle is kept because the subscription carries a raw `this`; UnUIBind disposes of it.
    if (u_EventClose != nullptr)
        m_OnClose = u_EventClose->Add({this, &LobbyInfoView::OnCloseClicked});
}

void LobbyInfoView::UnUIBind() {
    m_OnClose.Dispose();
    LobbyInfoViewBase::UnUIBind();
}

// With StageCount at 300 the text reads "Welcome back: 300 stages to play".
engine::Task<bool> LobbyInfoView::OnOpen() {
    if (u_DataNotice != nullptr) {
        u_DataNotice->SetValue("Welcome back: " + std::to_string(LobbyPanel::StageCount) +
                               " stages to play");
    }
    co_return true;
}

// ---- The panel --------------------------------------------------------------------------------

std::vector<std::string> LobbyPanel::StageNames() {
    std::vector<std::string> names;
    names.reserve(StageCount);
    for (int stage = 1; stage <= StageCount; ++stage)
        names.push_back("Stage " + std::to_string(stage));
    return names;
}

void LobbyPanel::Initialize() {
    if (u_EventStart != nullptr) m_OnStart = u_EventStart->Add({this, &LobbyPanel::OnStartClicked});
    if (u_ComStageList != nullptr) {
        // The index and the flag are ignored, since a cell shows nothing but its stage name.
        m_StageList = std::make_unique<StageList>(
            u_ComStageList, [](int, const std::string& stageName, LobbyItem* item, bool) {
                item->Show(stageName);
            });
    }
}

void LobbyPanel::UnUIBind() {
    m_OnStart.Dispose();
    LobbyPanelBase::UnUIBind();
}

// The list goes before the template its cells are made from. The template is null if no open ever
// got as far as loading it, hence the test before Release.
void LobbyPanel::OnDestroy() {
    m_StageList.reset();
    if (m_ItemTemplate) LumoLoadHelper::Release(m_ItemTemplate);
    m_ItemTemplate.Reset();
}

engine::Task<bool> LobbyPanel::OnOpen() {
    // Lets the coroutine find out whether the panel was destroyed during a co_await; after one,
    // members may be touched only once self.Get() is known to be non-null.
    const engine::Ref<LobbyPanel> self(this);
    if (!m_ItemTemplate) {
        engine::Task<engine::TemplateAsset*> loading =
            LumoLoadHelper::LoadAssetAsync<engine::TemplateAsset>("Lobby", "LobbyItem");
        engine::TemplateAsset* loaded = co_await std::move(loading);
        // The panel went away during the load. The asset was never stored in m_ItemTemplate, so
        // OnDestroy could not release it and this frame must.
        if (self.Get() == nullptr) {
            if (loaded != nullptr) LumoLoadHelper::Release(loaded);
            co_return false;
        }
        if (loaded == nullptr) {
            engine::Log::Error("LobbyPanel: the stage cell template Lobby/LobbyItem did not load");
            co_return false;
        }
        m_ItemTemplate = loaded;
    }
    if (u_DataTitle != nullptr) u_DataTitle->SetValue(Title);
    if (u_DataLevel != nullptr) u_DataLevel->SetValue(Level);
    if (m_StageList != nullptr) m_StageList->SetDataRefresh(StageNames());
    engine::Task<LobbyInfoView*> notice = OpenViewAsync<LobbyInfoView>();
    // The resulting view is not looked at, so a notice that fails to open doesn't fail the panel;
    // only the panel's own destruction does.
    co_await std::move(notice);
    co_return self.Get() != nullptr;
}

}  // namespace Corvid::Nebo::UI
