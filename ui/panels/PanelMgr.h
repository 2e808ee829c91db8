#pragma once
// PanelMgr: the panel manager. Its start (the bind registry, the UI root with its canvas, camera
// and scaler, the seven layer rectangles, the input block, the safe area), its disposal, the
// layer lookups and the UI input block are described here; its panels (one PanelInfo record per
// panel name, each layer's stack of panels, opening, closing, caching, going home and the
// lookups) in the second half of this header and in docs/ui-panel-manager.md.
//
// The game starts it: after SingletonMgr::Initialize(), with the bind records' function and the
// loader delegates set, it registers PanelMgr::Inst() (and CountDownMgr::Inst(), whose countdowns
// end timed blocks) with MgrCenter and awaits the start. The start:
//   1. builds the bind registry (BindInit() keeps the result; a failure does not stop the start);
//   2. takes the active scene object "LumoRoot", or loads and instantiates the template
//      "LumoRoot" of the package "Common"; renames it "LumoRoot", keeps it across scene loads, at
//      world (1000, 1000, 0);
//   3. finds its canvas, the layer root "LumoLayerRoot" under the canvas, the camera; sets the
//      canvas to screen space with that camera and the scaler to scale with the screen size at
//      1920 x 1080;
//   4. adds under the layer root, after its own children, Layer6-Cache ... Layer0-Top (local z
//      6000 ... 0, stretched) and last the inactive input block "LayerBlock";
//   5. sets the camera behind the layers (local z -1000), clearing depth only, orthographic;
//   6. stores the safe area and insets the layer root by it.
// A failure in 2 to 4 logs "初始化错误 没有找到..." and the start answers false; nothing is undone.
//
// The input block is on while a block code is held or a timed block's countdown is pending; the
// last of them to end turns it off, and RecoverLayerOption() lifts everything at once:
//
//   | call                          | block | effect                                             |
//   |-------------------------------|-------|----------------------------------------------------|
//   | BanLayerOption(t)             | on    | ends t seconds of real time from now, unless an    |
//   |                               |       | equal or later end stands already                  |
//   | BanLayerOptionForever()       | on    | a new code (never 0, never one that is held)       |
//   | RecoverLayerOptionForever(c)  | off   | when c was the last code and no countdown pends;   |
//   |                               |       | an unknown code changes nothing                    |
//   | RecoverLayerOption()          | off   | every code dropped, the countdown removed          |
//
// Static state (IsLowQuality, BindInit, the safe area) belongs to the running Player, like the
// rest of the UI framework's state. Main thread only.
//
// Panels. A panel's name is the ResName of its registration record; the typed operations (<T>)
// use the simple name of the class T, which must therefore equal its ResName. Each layer keeps its
// panels in a stack ordered by ascending Priority, a later one after the earlier ones of equal
// priority; the stack order is the rectangles' sibling order, the last in front. An open:
//   1. under the name's asynchronous lock: creates the panel once (hidden) and stacks it again;
//   2. unless the panel has FirstOpen, runs the close-others walk of the Panel layer;
//   3. runs the panel's open protocol (Open(), the typed Open(p1...) or Open(ParamVo*));
//   4. on success, with FirstOpen, the close-others walk; on failure hides the panel and starts
//      its close.
// A close (under the name's lock for its whole run) plays the close tween and handler, re-shows
// the panels below (unless `ignoreElse`), then unstacks the panel: destroyed, or parked hidden in
// the Cache layer with ForeverCache (for good) or TimeCache (for CachePanelTime seconds).
// What the other panels of the Panel layer undergo, by their stack option:
//
//   | StackOption  | a panel opens over it             | the panel above it closes          |
//   |--------------|-----------------------------------|------------------------------------|
//   | None         | nothing                           | nothing; the walk stops            |
//   | Visible      | hidden                            | shown; the walk stops              |
//   | VisibleTween | close tween, then hidden          | shown with its open tween; stops   |
//   | Omit         | closed (its close, ignoreElse)    | passed over; the walk goes on      |
//
// A panel with IgnoreBack runs neither walk. Failures are logged and yield none or false; the
// typed lookups of a panel or view of another class throw InvalidCastError.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"
#include "foundation/MgrSingleton.h"
#include "foundation/TypeName.h"
#include "ui/loading/LumoLoadHelper.h"
#include "ui/panels/BasePanel.h"
#include "ui/panels/EPanelLayer.h"
#include "ui/panels/PanelInfo.h"
#include "ui/panels/UIBindHelper.h"
#include "ui/panels/WindowOptions.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace LumoFramework {

namespace detail {
class PackedOpenList;
}  // namespace detail

class PanelMgr : public MgrSingleton<PanelMgr> {
public:
    // ---- Constants ----------------------------------------------------------------------------
    static constexpr int DesignScreenWidth = 1920;
    static constexpr int DesignScreenHeight = 1080;
    static constexpr float DesignScreenWidth_F = 1920.0f;
    static constexpr float DesignScreenHeight_F = 1080.0f;
    static constexpr const char* UIRootName = "LumoRoot";
    static constexpr const char* UILayerRootName = "LumoLayerRoot";
    static constexpr const char* UIRootPkgName = "Common";
    // For the game; the manager reads neither.
    static constexpr bool OpenBlackBorder = false;
    static constexpr bool DoubleSafe = false;

    // A layer's panel stack, ordered by priority; the records belong to the manager.
    using PanelInfoList = std::vector<PanelInfo*>;

    PanelMgr();
    ~PanelMgr() override;

    // ---- Static state -------------------------------------------------------------------------
    // When true, windows skip their open and close tweens. False until the game sets it.
    static bool IsLowQuality();
    static void SetIsLowQuality(bool value);
    // What the start's registry build answered.
    static bool BindInit();
    // The safe area in design units (x, y, width, height), stored once by the start.
    static engine::Rect SafeArea();
    // The left inset: the stored x, or in landscape-right orientation the screen width in pixels
    // minus the stored rectangle's right edge.
    static float SafeAreaLeft();

    // ---- The UI root --------------------------------------------------------------------------
    engine::SceneObject* UIRoot() const { return m_UIRoot.Get(); }
    engine::SceneObject* UICanvasRoot() const { return m_UICanvasRoot.Get(); }
    engine::RectTransform* UILayerRoot() const { return m_UILayerRoot.Get(); }
    engine::Camera* UICamera() const;
    engine::Canvas* UICanvas() const;

    // ---- Layers -------------------------------------------------------------------------------
    // The rectangles of the layers Cache and Panel, looked up again when the kept one is gone.
    engine::RectTransform* UICache();
    engine::RectTransform* UIPanel();
    // The layer's rectangle; none, logged "没有这个层级 请检查 <layer>", for a layer the manager
    // does not have (every layer before the start).
    engine::RectTransform* GetLayerRect(EPanelLayer panelLayer) const;

    // ---- Input block --------------------------------------------------------------------------
    void BanLayerOption(float time = 1.0f);
    void RecoverLayerOption();
    std::int32_t BanLayerOptionForever();
    void RecoverLayerOptionForever(std::int32_t code);
    bool IsForeverBlock() const { return !m_AllForeverBlockCode.empty(); }
    bool LayerBlockActiveSelf() const;
    bool CanLayerBlockOption() const { return !LayerBlockActiveSelf(); }
    // Real time since start-up at which the latest timed block ends; 0 after a full recover.
    float LastRecoverOptionTime() const { return m_LastRecoverOptionTime; }
    // 0 while input is free, else LastRecoverOptionTime() minus the real time now (negative
    // while only codes hold the block after the timed end has passed).
    float GetLastRecoverOptionResidueTime() const;

    // ---- Opening panels -----------------------------------------------------------------------
    // Each yields the panel: none when it has no record or could not be created; after an open
    // handler that failed, the panel whose close has started, or none when that close destroyed
    // it already. Each OpenPanel twin starts the same open and does not wait.
    // By class: Open(), or the typed Open of the same parameter types (ILumoOpen.h).
    template <class T, class... P>
    requires(std::is_base_of_v<BasePanel, T> &&
             sizeof...(P) <= 5) engine::Task<T*> OpenPanelAsync(P... args);
    template <class T, class... P>
    requires(std::is_base_of_v<BasePanel, T> && sizeof...(P) <= 5) void OpenPanel(P... args) {
        OpenPanelAsync<T>(std::move(args)...).Forget();
    }
    // By name: Open(ParamVo*) with a pooled holder of `param` ...
    engine::Task<BasePanel*> OpenPanelAsync(std::string panelName, engine::Value param = {});
    // ... and with a pooled list of the parameters in order (then the items of `paramMore`) as
    // the holder's value.
    engine::Task<BasePanel*> OpenPanelAsync(std::string panelName, engine::Value param1,
                                            engine::Value param2);
    engine::Task<BasePanel*> OpenPanelAsync(std::string panelName, engine::Value param1,
                                            engine::Value param2, engine::Value param3);
    engine::Task<BasePanel*> OpenPanelAsync(std::string panelName, engine::Value param1,
                                            engine::Value param2, engine::Value param3,
                                            engine::Value param4);
    engine::Task<BasePanel*> OpenPanelAsync(std::string panelName, engine::Value param1,
                                            engine::Value param2, engine::Value param3,
                                            engine::Value param4,
                                            std::vector<engine::Value> paramMore);
    void OpenPanel(std::string panelName, engine::Value param = {});
    void OpenPanel(std::string panelName, engine::Value param1, engine::Value param2);
    void OpenPanel(std::string panelName, engine::Value param1, engine::Value param2,
                   engine::Value param3);
    void OpenPanel(std::string panelName, engine::Value param1, engine::Value param2,
                   engine::Value param3, engine::Value param4);
    void OpenPanel(std::string panelName, engine::Value param1, engine::Value param2,
                   engine::Value param3, engine::Value param4,
                   std::vector<engine::Value> paramMore);

    // ---- Closing, home and the top panel ------------------------------------------------------
    // Closes the panel of that name; nothing for a name without a live panel, or whose panel is
    // closed already (parked in the Cache layer). A DisClose panel closes only through
    // ILumoBanClose::DoBanClose() answering true. `ignoreElse` leaves the panels below as they are.
    engine::Task<void> ClosePanelAsync(std::string panelName, bool tween = true,
                                       bool ignoreElse = false);
    void ClosePanel(std::string panelName, bool tween = true, bool ignoreElse = false);
    template <class T>
    engine::Task<void> ClosePanelAsync(bool tween = true, bool ignoreElse = false) {
        return ClosePanelAsync(GetPanelName<T>(), tween, ignoreElse);
    }
    template <class T>
    void ClosePanel(bool tween = true, bool ignoreElse = false) {
        ClosePanelAsync<T>(tween, ignoreElse).Forget();
    }
    // Shows the live panel `homeName` of the Panel layer and closes every other panel of that
    // layer (ignoreElse); nothing for a panel without a live panel or of another layer. A cached
    // home panel is stacked again first.
    engine::Task<void> HomePanel(std::string homeName, bool tween = true);
    template <class T>
    engine::Task<void> HomePanel(bool tween = true) {
        return HomePanel(detail::SimpleTypeName<T>(), tween);
    }
    // The front-most stacked panel of the layer (Any: of layers 0 to 6 in this order) that is not
    // DisClose and shares no flag with `ignoreOption`; none when there is none.
    PanelInfo* GetTopPanel(EPanelLayer layer = EPanelLayer::Any,
                           EPanelOption ignoreOption = EPanelOption::Container);
    // Closes GetTopPanel(layer, ignoreOption): false when there is none.
    engine::Task<bool> CloseLayerTopPanelAsync(EPanelLayer layer,
                                               EPanelOption ignoreOption = EPanelOption::Container);
    void CloseLayerTopPanel(EPanelLayer layer, EPanelOption ignoreOption = EPanelOption::Container);
    engine::Task<bool> CloseTopPanelAsync();
    void CloseTopPanel();

    // ---- Lookups ------------------------------------------------------------------------------
    // Each looks the record up (an unregistered name or class logs the registry's message) and
    // yields none or false without a live panel or view. The typed forms throw InvalidCastError
    // for a panel or view of another class.
    BasePanel* GetPanel(std::string_view panelName);
    template <class T>
    T* GetPanel() {
        PanelInfo* info = GetPanelInfo<T>();
        return CastTo<T>(info != nullptr ? info->UIBasePanel() : nullptr);
    }
    // The panel's created view of that name or class (BasePanel::ExistView).
    BaseView* GetPanelView(std::string_view panelName, std::string_view viewName);
    template <class TPanel, class TView>
    TView* GetPanelView() {
        return CastTo<TView>(ExistViewOf<TView>(GetPanel<TPanel>()));
    }
    template <class TView>
    TView* GetPanelViewByPanelName(std::string_view panelName) {
        return CastTo<TView>(ExistViewOf<TView>(GetPanel(panelName)));
    }
    template <class TPanel>
    BaseView* GetPanelViewByViewName(std::string_view viewName) {
        return ExistViewOf(PanelOf(GetPanelInfo<TPanel>()), viewName);
    }
    bool ActiveSelf(std::string_view panelName);
    template <class T>
    bool ActiveSelf() {
        const PanelInfo* info = GetPanelInfo<T>();
        return info != nullptr && info->ActiveSelf();
    }
    // The view exists and its own active flag is on.
    bool ActiveSelfView(std::string_view panelName, std::string_view viewName);
    template <class TPanel, class TView>
    bool ActiveSelfView() {
        return ViewActive(ExistViewOf<TView>(PanelOf(GetPanelInfo<TPanel>())));
    }
    template <class TView>
    bool ActiveSelfViewByPanelName(std::string_view panelName) {
        return ViewActive(ExistViewOf<TView>(PanelOf(GetPanelInfo(panelName))));
    }
    template <class TPanel>
    bool ActiveSelfViewByViewName(std::string_view viewName) {
        return ViewActive(ExistViewOf(PanelOf(GetPanelInfo<TPanel>()), viewName));
    }

    // ---- The framework's own ------------------------------------------------------------------
    // Clears the record after its cached panel was destroyed by its timer.
    void RemoveUIReset(std::string_view panelName);

protected:
    engine::Task<bool> MgrAsyncInit() override;
    void OnDispose() override;

    // The layer's panel stack; none, logged as GetLayerRect, for a layer the manager does not
    // have.
    PanelInfoList* GetLayerPanelInfoList(EPanelLayer panelLayer);

private:
    static constexpr float RootPosOffset = 1000.0f;
    static constexpr float LayerDistance = 1000.0f;

    struct LayerEntry {
        engine::Ref<engine::RectTransform> rect;
        PanelInfoList panels;
    };

    engine::Task<bool> InitRoot();
    bool FindRootParts();
    void CreateLayers();
    void CreateLayerBlock();
    void InitSafeArea();
    void InitUISafeArea(float left, float bottom);
    const LayerEntry* FindLayer(EPanelLayer panelLayer) const;
    engine::RectTransform* CachedLayerRect(engine::Ref<engine::RectTransform>& kept,
                                           EPanelLayer panelLayer);
    void SetBlockActive(bool active);
    void OnCountDownLayerOption(double residueTime, double elapseTime, double totalTime);
    void RemoveCountDown();

    // ---- Panels -------------------------------------------------------------------------------
    using PanelOpen = std::function<engine::Task<bool>(BasePanel*)>;

    // The record of the name (made on first lookup from the registration record); none, with the
    // registry's message, for a name without registration.
    PanelInfo* GetPanelInfo(std::string_view panelName);
    template <class T>
    PanelInfo* GetPanelInfo() {
        return FindOrAddPanelInfo(UIBindHelper::GetBindVoByType<T>(), detail::SimpleTypeName<T>());
    }
    // The record's name; empty without one.
    template <class T>
    std::string GetPanelName() {
        const PanelInfo* info = GetPanelInfo<T>();
        return info != nullptr ? info->Name() : std::string();
    }
    PanelInfo* FindOrAddPanelInfo(const std::optional<UIBindVo>& vo, std::string name);
    PanelInfo* FindPanelInfo(std::string_view panelName) const;

    // The steps of an open after the record lookup, with `open` as the panel's open protocol.
    engine::Task<BasePanel*> OpenPanelWith(std::string panelName, PanelOpen open);
    engine::Task<BasePanel*> OpenPackedPanel(std::string panelName,
                                             std::unique_ptr<detail::PackedOpenList> list);
    engine::Task<PanelInfo*> OpenPanelStartAsync(std::string panelName);
    engine::Task<void> OpenPanelBefore(PanelInfo* info);
    engine::Task<void> OpenPanelAfter(PanelInfo* info, bool success);
    // Stacks the record's panel by priority; false (logged) when there is no layer to stack in.
    bool AddUI(PanelInfo* info);
    void RemoveUI(PanelInfo* info);
    // Takes the record out of whichever stack holds it.
    void RemoveLayerPanelInfo(PanelInfo* info);
    // The record stands in a layer's stack.
    bool IsStacked(const PanelInfo* info) const;
    // The stack of the Panel layer as it is now; empty without the layer.
    PanelInfoList PanelLayerSnapshot() const;
    // The other records of the Panel layer's stack, front-most first, that the walks of the
    // record's panel visit; none when its panel has no walks (gone, of another layer, IgnoreBack).
    PanelInfoList OthersToWalk(const PanelInfo* info) const;
    engine::Task<void> AddUICloseElse(PanelInfo* info);
    engine::Task<void> RemoveUIAddElse(PanelInfo* info);
    engine::Task<void> RemoveUIToHome(PanelInfo* home, bool tween);
    engine::Task<void> CloseUnderLock(PanelInfo* info, bool tween, bool ignoreElse);

    static BasePanel* PanelOf(const PanelInfo* info) {
        return info != nullptr ? info->UIBasePanel() : nullptr;
    }
    static BaseView* ExistViewOf(const BasePanel* panel, std::string_view viewName);
    template <class TView>
    static BaseView* ExistViewOf(const BasePanel* panel) {
        return panel != nullptr ? panel->ExistView<TView>().second : nullptr;
    }
    static bool ViewActive(const BaseView* view);
    // `ui` as a T; none stays none, another class throws InvalidCastError.
    template <class T, class U>
    static T* CastTo(U* ui) {
        if (ui == nullptr) return nullptr;
        if (T* typed = dynamic_cast<T*>(ui)) return typed;
        ThrowInvalidCast(*ui, detail::SimpleTypeName<T>());
    }
    [[noreturn]] static void ThrowInvalidCast(const UIBase& ui, const std::string& wanted);

    std::unordered_map<std::string, std::unique_ptr<PanelInfo>> m_PanelCfgMap;

    engine::Ref<engine::SceneObject> m_UIRoot;
    engine::Ref<engine::SceneObject> m_UICanvasRoot;
    engine::Ref<engine::RectTransform> m_UILayerRoot;
    engine::Ref<engine::Camera> m_UICamera;
    engine::Ref<engine::Canvas> m_UICanvas;

    std::map<EPanelLayer, LayerEntry> m_AllPanelLayer;
    engine::Ref<engine::RectTransform> m_UICache;
    engine::Ref<engine::RectTransform> m_UIPanel;

    engine::Ref<engine::SceneObject> m_LayerBlock;
    std::unordered_set<std::int32_t> m_AllForeverBlockCode;
    std::int32_t m_LastCountDownGuid = 0;
    float m_LastRecoverOptionTime = 0.0f;
};

// ---- Templates --------------------------------------------------------------------------------

template <class T, class... P>
requires(std::is_base_of_v<BasePanel, T> &&
         sizeof...(P) <= 5) engine::Task<T*> PanelMgr::OpenPanelAsync(P... args) {
    PanelOpen open = [args...](BasePanel* panel) mutable -> engine::Task<bool> {
        if constexpr (sizeof...(P) == 0) {
            return panel->Open();
        } else {
            return panel->Open(std::move(args)...);
        }
    };
    engine::Task<BasePanel*> opening = OpenPanelWith(GetPanelName<T>(), std::move(open));
    BasePanel* panel = co_await std::move(opening);
    co_return CastTo<T>(panel);
}

}  // namespace LumoFramework
