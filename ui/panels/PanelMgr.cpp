/*
 * Builds the UI root at start, empties it at disposal, and in between serves the layer lookups and
 * the input block. InitRoot finds the root's parts first, since the layers and the block are
 * created under the layer root stored there, and the safe area comes last because it moves that
 * root. The block depends on two pieces of state, the held codes and the countdown's guid; the
 * timer callback and the release of a code each check the other before hiding it. Scene objects
 * are held by Ref, so a destroyed one reads as none.
 */
#include "ui/panels/PanelMgr.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/detail/Environment.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "foundation/CountDownMgr.h"
#include "foundation/IDHelper.h"
#include "foundation/TransformExtensions.h"
#include "ui/loading/LumoLoadHelper.h"
#include "ui/panels/LumoRectFactory.h"
#include "ui/panels/UIBindHelper.h"
#include "ui/panels/detail/BlockCodes.h"
#include "ui/widgets/UIBlock.h"

namespace LumoFramework {

namespace {

// The manager's static state, one per run of the program (the running Player's environment).
struct PanelMgrStatics {
    bool isLowQuality = false;
    bool bindInit = false;
    engine::Rect safeArea;
};

PanelMgrStatics& Statics() {
    // The part lives as long as the Player; the reference is used at once.
    return *engine::detail::CurrentPart<PanelMgrStatics>();
}

void LogInitError(std::string_view missing) {
    engine::Log::Error("初始化错误 没有找到" + std::string(missing));
}

std::string WithoutClone(std::string name) {
    static constexpr std::string_view clone = "(Clone)";
    // The search resumes where the text was cut, so repeated marks go too: "A(Clone)(Clone)"
    // becomes "A". A mark that only forms across a cut stays.
    for (std::size_t at = name.find(clone); at != std::string::npos; at = name.find(clone, at)) {
        name.erase(at, clone.size());
    }
    return name;
}

}  // namespace

PanelMgr::PanelMgr() = default;
PanelMgr::~PanelMgr() = default;

// ---- Static state -----------------------------------------------------------------------------

bool PanelMgr::IsLowQuality() {
    return Statics().isLowQuality;
}

void PanelMgr::SetIsLowQuality(bool value) {
    Statics().isLowQuality = value;
}

bool PanelMgr::BindInit() {
    return Statics().bindInit;
}

engine::Rect PanelMgr::SafeArea() {
    return Statics().safeArea;
}

float PanelMgr::SafeAreaLeft() {
    const engine::Rect safeArea = SafeArea();
    if (engine::Screen::orientation() == engine::ScreenOrientation::LandscapeRight) {
        return static_cast<float>(engine::Screen::width()) - safeArea.xMax();
    }
    return safeArea.x;
}

engine::Camera* PanelMgr::UICamera() const {
    return m_UICamera.Get();
}

engine::Canvas* PanelMgr::UICanvas() const {
    return m_UICanvas.Get();
}

// ---- Start ------------------------------------------------------------------------------------

engine::Task<bool> PanelMgr::MgrAsyncInit() {
    Statics().bindInit = UIBindHelper::InitAllBind();
    const bool rooted = co_await InitRoot();
    if (!rooted) co_return false;
    InitSafeArea();
    co_return true;
}

engine::Task<bool> PanelMgr::InitRoot() {
    engine::SceneObject* root = engine::SceneObject::Find(UIRootName);
    if (root == nullptr) {
        engine::Task<engine::SceneObject*> load =
            LumoLoadHelper::LoadAssetAsyncInstantiate(UIRootPkgName, UIRootName);
        root = co_await std::move(load);
    }
    m_UIRoot = engine::Ref<engine::SceneObject>(root);
    if (root == nullptr) {
        LogInitError("UIRoot");
        co_return false;
    }
    // An instantiated copy carries the clone mark; without it, a later Find by UIRootName matches
    // this object.
    root->SetName(WithoutClone(root->name()));
    engine::Object::DontDestroyOnLoad(root);
    root->transform()->SetPosition({RootPosOffset, RootPosOffset, 0.0f});
    if (!FindRootParts()) co_return false;
    CreateLayers();
    CreateLayerBlock();
    engine::Transform* camera = m_UICamera->transform();
    // Read before InitSafeArea shifts the layer root, so the camera lines up with the root's
    // position without the inset.
    const engine::Vector3 layerRoot = m_UILayerRoot->localPosition();
    camera->SetLocalPosition({layerRoot.x, layerRoot.y, -LayerDistance});
    m_UICamera->SetClearFlags(engine::CameraClearFlags::Depth);
    m_UICamera->SetOrthographic(true);
    co_return true;
}

bool PanelMgr::FindRootParts() {
    auto* canvas = m_UIRoot->GetComponentInChildren<engine::Canvas>();
    m_UICanvas = engine::Ref<engine::Canvas>(canvas);
    if (canvas == nullptr) {
        LogInitError("UICanvas");
        return false;
    }
    engine::SceneObject* canvasRoot = canvas->sceneObject();
    m_UICanvasRoot = engine::Ref<engine::SceneObject>(canvasRoot);
    // A child of the right name with a plain Transform fails the cast and counts as missing,
    // because the safe area needs anchors and offsets.
    auto* layerRoot = dynamic_cast<engine::RectTransform*>(
        TransformExtensions::FindChildByName(canvasRoot->transform(), UILayerRootName));
    m_UILayerRoot = engine::Ref<engine::RectTransform>(layerRoot);
    if (layerRoot == nullptr) {
        LogInitError("UILayerRoot");
        return false;
    }
    auto* camera = canvasRoot->GetComponentInChildren<engine::Camera>();
    m_UICamera = engine::Ref<engine::Camera>(camera);
    if (camera == nullptr) {
        LogInitError("UICamera");
        return false;
    }
    auto* rootCanvas = canvasRoot->GetComponent<engine::Canvas>();
    if (rootCanvas == nullptr) {
        LogInitError("UICanvasRoot的Canvas组件");
        return false;
    }
    rootCanvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    rootCanvas->SetWorldCamera(camera);
    auto* scaler = canvasRoot->GetComponent<engine::CanvasScaler>();
    if (scaler == nullptr) {
        LogInitError("UICanvasRoot的CanvasScaler组件");
        return false;
    }
    scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({DesignScreenWidth_F, DesignScreenHeight_F});
    return true;
}

void PanelMgr::CreateLayers() {
    // Drops entries left by an earlier start, whose rectangles may be destroyed.
    m_AllPanelLayer.clear();
    // Counts down because later siblings are drawn in front: Cache is created first and lies at
    // the back, layer 0 last. Depth agrees with that order, as layer 3 gets local z 3000 and layer
    // 0 gets 0, nearest the camera.
    for (int number = static_cast<int>(EPanelLayer::Cache); number >= 0; --number) {
        const auto layer = static_cast<EPanelLayer>(number);
        const std::string name =
            "Layer" + std::to_string(number) + "-" + std::string(EnumToName(layer));
        engine::SceneObject* object = engine::SceneObject::CreateUI(name, m_UILayerRoot.Get());
        auto* rect = object->GetComponent<engine::RectTransform>();
        rect->SetLocalScale(engine::Vector3::one);
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchorMin(engine::Vector2::zero);
        rect->SetAnchorMax(engine::Vector2::one);
        rect->SetSizeDelta(engine::Vector2::zero);
        rect->SetLocalRotation(engine::Quaternion::identity);
        rect->SetLocalPosition({0.0f, 0.0f, static_cast<float>(number) * LayerDistance});
        // The index operator creates the entry, with an empty panel stack.
        m_AllPanelLayer[layer].rect = engine::Ref<engine::RectTransform>(rect);
    }
}

void PanelMgr::CreateLayerBlock() {
    engine::SceneObject* block = engine::SceneObject::CreateUI("LayerBlock", m_UILayerRoot.Get());
    block->AddComponent<engine::CanvasRenderer>();
    block->AddComponent<UIBlock>();
    // The block has to stay in front of the layers to catch input meant for them, so a sibling
    // added under the layer root later must not end up behind it in this order.
    block->transform()->SetAsLastSibling();
    LumoRectFactory::ResetToFullScreen(block->GetComponent<engine::RectTransform>());
    block->SetActive(false);
    m_LayerBlock = engine::Ref<engine::SceneObject>(block);
}

void PanelMgr::InitSafeArea() {
    const engine::Rect screenSafe = engine::Screen::safeArea();
    const auto width = static_cast<float>(engine::Screen::width());
    const auto height = static_cast<float>(engine::Screen::height());
    // Takes the larger of the two side insets: on a screen 2000 wide with a safe range from 100 to
    // 1950, the sides are 100 and 50, so left is 100. The vertical inset is chosen the same way.
    const float left = std::max(screenSafe.x, width - screenSafe.xMax());
    const float bottom = std::max(screenSafe.y, height - screenSafe.yMax());
    Statics().safeArea = {left, bottom, DesignScreenWidth_F - left, DesignScreenHeight_F - bottom};
    InitUISafeArea(left, bottom);
}

void PanelMgr::InitUISafeArea(float left, float bottom) {
    engine::RectTransform* layerRoot = m_UILayerRoot.Get();
    if (layerRoot == nullptr) return;
    // The order matters: the position moves the whole rectangle, then the right and bottom edges
    // are put back. For a stretched root without offsets, left 100 and bottom 40 first give both
    // offsets (100, -40); then offsetMax becomes (0, -40) and offsetMin (100, 0). The left edge
    // ends 100 in and the top edge 40 down.
    layerRoot->SetAnchoredPosition({left, -bottom});
    layerRoot->SetOffsetMax({0.0f, layerRoot->offsetMax().y});
    layerRoot->SetOffsetMin({layerRoot->offsetMin().x, 0.0f});
}

// ---- Disposal ---------------------------------------------------------------------------------

void PanelMgr::OnDispose() {
    // The stacked and cached panels go with the layers: their records and the stacks let go of
    // them at once, before the destruction at the end of the frame.
    for (auto& [layer, entry] : m_AllPanelLayer) entry.panels.clear();
    for (auto& [name, info] : m_PanelCfgMap) {
        // A cached panel may still have its destroy countdown running; it is stopped while the
        // record can still reach the panel.
        if (BasePanel* panel = info->UIBasePanel()) panel->StopCountDownDestroyPanel();
        info->Reset(nullptr);
    }
    // After a start that failed before the layer root was found there is nothing to empty.
    if (engine::RectTransform* layerRoot = m_UILayerRoot.Get()) {
        // Takes every child, the template's own as well as the layers and the block, but leaves
        // the root itself. Counting backwards keeps the remaining indices valid whenever a child
        // leaves.
        for (std::size_t i = layerRoot->childCount(); i > 0; --i) {
            engine::Object::Destroy(layerRoot->GetChild(i - 1)->sceneObject());
        }
    }
    // The countdown's callback is bound to this manager, so it must not outlive the disposal.
    RemoveCountDown();
}

// ---- Layers -----------------------------------------------------------------------------------

const PanelMgr::LayerEntry* PanelMgr::FindLayer(EPanelLayer panelLayer) const {
    const auto found = m_AllPanelLayer.find(panelLayer);
    if (found == m_AllPanelLayer.end()) {
        engine::Log::Error("没有这个层级 请检查 " + std::string(EnumToName(panelLayer)));
        return nullptr;
    }
    // Map nodes do not move, so the pointer holds until CreateLayers clears the map.
    return &found->second;
}

engine::RectTransform* PanelMgr::GetLayerRect(EPanelLayer panelLayer) const {
    const LayerEntry* entry = FindLayer(panelLayer);
    return entry != nullptr ? entry->rect.Get() : nullptr;
}

PanelMgr::PanelInfoList* PanelMgr::GetLayerPanelInfoList(EPanelLayer panelLayer) {
    const LayerEntry* entry = FindLayer(panelLayer);
    // The const lookup is shared; casting const away is sound because this method is itself
    // non-const, so the entry is modifiable.
    return entry != nullptr ? &const_cast<LayerEntry*>(entry)->panels : nullptr;
}

engine::RectTransform* PanelMgr::CachedLayerRect(engine::Ref<engine::RectTransform>& kept,
                                                 EPanelLayer panelLayer) {
    if (engine::RectTransform* rect = kept.Get()) return rect;
    engine::RectTransform* rect = GetLayerRect(panelLayer);
    // A failed lookup stores none, so the next call searches, and logs, again.
    kept = engine::Ref<engine::RectTransform>(rect);
    return rect;
}

engine::RectTransform* PanelMgr::UICache() {
    return CachedLayerRect(m_UICache, EPanelLayer::Cache);
}

engine::RectTransform* PanelMgr::UIPanel() {
    return CachedLayerRect(m_UIPanel, EPanelLayer::Panel);
}

// ---- Input block ------------------------------------------------------------------------------

bool PanelMgr::LayerBlockActiveSelf() const {
    const engine::SceneObject* block = m_LayerBlock.Get();
    return block != nullptr && block->activeSelf();
}

float PanelMgr::GetLastRecoverOptionResidueTime() const {
    // A block object that is gone counts as inactive, so this also answers 0 then.
    if (CanLayerBlockOption()) return 0.0f;
    return m_LastRecoverOptionTime - engine::Time::realtimeSinceStartup();
}

void PanelMgr::SetBlockActive(bool active) {
    if (engine::SceneObject* block = m_LayerBlock.Get()) block->SetActive(active);
}

void PanelMgr::BanLayerOption(float time) {
    SetBlockActive(true);
    const float end = engine::Time::realtimeSinceStartup() + time;
    // With a block ending at 15, a call at 12 for 1 second gives 13 and changes nothing, while one
    // for 4 seconds gives 16 and replaces the countdown.
    if (end <= m_LastRecoverOptionTime) return;  // an equal or later end stands already
    m_LastRecoverOptionTime = end;
    // Only one guid is kept. An older countdown left running would reach its end first and lift
    // the longer block early.
    RemoveCountDown();
    const std::shared_ptr<CountDownMgr> countDown = CountDownMgr::Inst();
    if (countDown == nullptr) return;  // the block stays until a recover
    countDown->Add(&m_LastCountDownGuid, time, time,
                   TimerCallback(this, &PanelMgr::OnCountDownLayerOption), false);
}

void PanelMgr::OnCountDownLayerOption(double residueTime, double /*elapseTime*/,
                                      double /*totalTime*/) {
    if (residueTime > 0.0) return;
    // Zero means that no countdown is pending. It is set even while codes hold the block, so that
    // releasing the last code can then turn the block off.
    m_LastCountDownGuid = 0;
    if (m_AllForeverBlockCode.empty()) SetBlockActive(false);
}

void PanelMgr::RemoveCountDown() {
    if (m_LastCountDownGuid == 0) return;
    if (const std::shared_ptr<CountDownMgr> countDown = CountDownMgr::Inst()) {
        countDown->Remove(m_LastCountDownGuid);
    }
    m_LastCountDownGuid = 0;
}

void PanelMgr::RecoverLayerOption() {
    SetBlockActive(false);
    // Without this reset a shorter block could never end: after one ending at 30 is lifted at 21,
    // a new one for 1 second ends at 22, and the comparison with 30 would return before adding its
    // countdown.
    m_LastRecoverOptionTime = 0.0f;
    // Holders may still release their dropped codes afterwards; those are unknown by then and have
    // no effect.
    m_AllForeverBlockCode.clear();
    RemoveCountDown();
}

std::int32_t PanelMgr::BanLayerOptionForever() {
    SetBlockActive(true);
    // The held codes are passed in so that the draw can avoid them; a duplicate would merge two
    // holders in the set, and the first release would end both.
    const std::int32_t code = detail::DrawBlockCode(m_AllForeverBlockCode, &IDHelper::GetGuid);
    m_AllForeverBlockCode.insert(code);
    return code;
}

void PanelMgr::RecoverLayerOptionForever(std::int32_t code) {
    // A code released twice stops here, so it cannot lift a block that others still hold.
    if (m_AllForeverBlockCode.erase(code) == 0) return;
    // With codes 7 and 9 held, releasing 7 leaves the block on; releasing 9 lifts it, unless a
    // countdown is pending, whose callback then does so.
    if (m_AllForeverBlockCode.empty() && m_LastCountDownGuid == 0) SetBlockActive(false);
}

}  // namespace LumoFramework
