#pragma once
// PanelMgr: the panel manager. This part of it is its start (the bind registry, the UI root with
// its canvas, camera and scaler, the seven layer rectangles, the input block, the safe area), its
// disposal, the layer lookups and the UI input block.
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

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "foundation/MgrSingleton.h"
#include "ui/panels/EPanelLayer.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace LumoFramework {

class PanelInfo;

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

}  // namespace LumoFramework
