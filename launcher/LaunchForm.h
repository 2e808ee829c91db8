#pragma once
// LaunchForm: the launch screen, the component on the root of the built-in template
// "Launch/LaunchForm" that the UI service instantiates.
//
// When it starts it shows the logo of the launcher language, starts the status-line animation,
// follows the hot-update component's status and download events, reports "start_hotfix" and
// starts the hot update. On screen, by status:
//
//   Init .. CreateResourceDownloader   the status line "<checking>", "<checking>.", "..", "..."
//                                      (0.25 s each, the last 0.5 s, for as long as it runs)
//   StartDownloadPatch on              the download bar: fill and "<MB>/<MB> <percent>%"
//   HotfixFinished                     the unpacking bar, timed: 1 to 4 steps of 800 a frame,
//                                      until StopUnpacking completes it and hides it 0.3 s
//                                      (real time) later
//   GetVersionFailed                   a restart at once, three times in a row; the fourth
//                                      failure in a row shows the failure alert 1 s later
//   Failed                             the failure alert 1 s later: Retry, Quit
//   AppNeedsUpdate                     the update alert 1 s later: Go to update, and Not now for
//                                      an optional update (which goes on with InitResource)
//
// The count of automatic restarts starts again at Retry and whenever the machine gets past the
// version check. The delays of 1 s are scaled game time (ShowAlert and ShowUpdateAlert are
// invoked by name). Every text comes from the launcher dictionary; a missing one shows its
// identifier. Main thread only.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/Routine.h"
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/Sprite.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "launcher/HotfixStatus.h"
#include "launcher/ILaunchForm.h"

class LaunchForm : public engine::Component, public ILaunchForm {
public:
    // ---- Template fields ----------------------------------------------------------------------
    engine::Ref<engine::Image> ImgLogo;
    // Index 0 default, 1 Traditional Chinese, 2 Japanese, 3 Korean.
    std::vector<engine::Ref<engine::Sprite>> CandidateLogos;
    engine::Ref<engine::Text> TxtStatus;
    engine::Ref<engine::SceneObject> NodePanel;
    engine::Ref<engine::SceneObject> NodeLoading;
    engine::Ref<engine::Image> ImgProgress;
    engine::Ref<engine::Text> TxtProgress;
    // Children: "Content/title" and "Content/bg_content/content" (texts), "Content/btn_list/
    // btn_ok" and "Content/btn_list/btn_no" (buttons, each with a text child "txt").
    engine::Ref<engine::SceneObject> NodeAlert;
    // Automatic restarts of the version fetch since the last reset.
    std::int32_t AutoRetryGetVersionTimes = 0;
    engine::Ref<engine::SceneObject> NodeUnpacking;
    engine::Ref<engine::Image> ImgUnpackingProgress;
    engine::Ref<engine::Text> TxtUnpackingProgress;

    // ---- Run-time state -----------------------------------------------------------------------
    // Frames since the form started.
    std::int64_t tick = 0;
    // The unpacking bar's steps; the bar is full at 800.
    std::int64_t unpackTick = 0;
    // The last status received.
    HotfixStatus currentStatus = HotfixStatus::Init;

    // ---- Engine hooks -------------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

    // ---- Listeners ----------------------------------------------------------------------------
    void OnUpdateHotfixStatus(HotfixStatus status);
    void OnUpdateDownloadStatus(std::int64_t totalBytes, std::int64_t currentBytes);

    // ---- Dialogs and buttons ------------------------------------------------------------------
    void ShowAlert();
    void ShowUpdateAlert();
    using ClickHandler = void (LaunchForm::*)();
    // Shows the alert with its texts; without onNo the second button is hidden.
    void FillAlert(std::string_view contentId, std::string_view okId, ClickHandler onOk,
                   std::string_view noId, ClickHandler onNo);
    void OnClickRetry();
    void OnClickQuit();
    void OnClickGotoUpdate();
    void OnClickCancelUpdate();

    // ---- Called through the UI service --------------------------------------------------------
    void UpdatePanel(bool enabled) override;
    // Fills the unpacking bar to 100 % and keeps it there; hides it 0.3 s of real time later.
    void StopUnpacking() override;

    // Whether the status-line animation runs.
    bool IsLoadingAnimRunning() const { return m_LoadingAnim.IsActive(); }

private:
    void SetLogo();
    void StartLoadingAnim();
    void StopLoadingAnim();
    // The launcher text of `key`, or `key` without a localization service.
    std::string GetString(std::string_view key) const;
    // TID_UNPACKING with its {0} filled.
    void SetUnpackingText(std::string_view percent);
    engine::Routine HideUnpackingLater();
    void LogCustomEvent(std::string_view eventName) const;

    engine::Sequence m_LoadingAnim;
    engine::ScopedConnection m_StatusConnection;
    engine::ScopedConnection m_DownloadConnection;
    // Set by StopUnpacking, so that the timed steps no longer move the completed bar.
    bool m_UnpackingStopped = false;
    std::minstd_rand m_Random{std::random_device{}()};
};
