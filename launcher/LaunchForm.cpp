/*
 * Drives the launch screen from the hot-update component's statuses and byte counts. Start
 * connects both signals before it starts the update; OnUpdateHotfixStatus then picks the animation
 * or bar to show and, on a failure, retries or schedules a dialog. The dialogs share one alert
 * node whose buttons FillAlert wires anew, and the retry and "not now" handlers hand control back
 * to the hot-update component. After HotfixFinished, Update moves the unpacking bar by random
 * steps until StopUnpacking completes it.
 */
#include "launcher/LaunchForm.h"

#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/ui/Button.h"
#include "launcher/BuiltinUtils.h"
#include "launcher/FloatText.h"
#include "launcher/StgAnalyticsComponent.h"
#include "launcher/StgBaseComponent.h"
#include "launcher/StgBuiltinEntry.h"
#include "launcher/StgHotfixComponent.h"
#include "launcher/StgLocalizationComponent.h"

// The two dialogs are registered by name because engine::Invoke is given their names as text; a
// renamed method must be changed here and in those calls.
STG_REGISTER_TYPE(LaunchForm, engine::Component, "LaunchForm",
                  .Method("ShowAlert", &LaunchForm::ShowAlert)
                      .Method("ShowUpdateAlert", &LaunchForm::ShowUpdateAlert));

namespace {

constexpr double kAlertDelaySeconds = 1.0;
constexpr double kUnpackingHideSeconds = 0.3;
// Update adds 1 to 4 each time, 2.5 on average, so the bar fills after about 320 calls, some five
// seconds at 60 a second.
constexpr float kUnpackingFullTicks = 800.0f;

using launcher_detail::FloatText;

// `format` with each "{0}" replaced by `arg0` and "{{", "}}" read as braces. A dictionary text
// with any other placeholder cannot be filled: it is shown as it is, with a warning.
std::string FillFormat(std::string_view format, std::string_view arg0) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Doubled braces are tested first, so "{{0}}" comes out as a literal "{0}" and is not
        // filled. `arg0` is appended without being scanned, so braces inside it stay as they are.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out.push_back(c);
            ++i;
        } else if (c == '{' && format.substr(i, 3) == "{0}") {
            out.append(arg0);
            i += 2;
        } else if (c == '{' || c == '}') {
            // The half-built output is dropped: "{0} of {1}" comes back whole, with its first
            // placeholder unfilled as well.
            engine::Log::Warning("LaunchForm: cannot fill the text '" + std::string(format) + "'");
            return std::string(format);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The reference is resolved at each use and a null is skipped, so a missing widget costs no more
// than its own update. SetFill and SetActive do the same.
void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* target = text.Get()) target->SetText(std::move(value));
}

void SetFill(const engine::Ref<engine::Image>& image, float amount) {
    if (engine::Image* target = image.Get()) target->SetFillAmount(amount);
}

void SetActive(const engine::Ref<engine::SceneObject>& node, bool active) {
    if (engine::SceneObject* target = node.Get()) target->SetActive(active);
}

// The component of type T at `path` below `node`; none, logged, when the template lacks it.
template <class T>
T* Part(const engine::Ref<engine::SceneObject>& node, std::string_view path) {
    // The node, the path and the component may each be missing; all three cases end in one null,
    // so callers need a single test.
    engine::SceneObject* root = node.Get();
    engine::Transform* found = root != nullptr ? root->transform()->Find(path) : nullptr;
    T* part = found != nullptr ? found->GetComponent<T>() : nullptr;
    if (part == nullptr) {
        engine::Log::Error("LaunchForm: the alert has no " + engine::TypeInfo::Of<T>()->name() +
                           " at " + std::string(path));
    }
    return part;
}

}  // namespace

// ---- Engine hooks -----------------------------------------------------------------------------

void LaunchForm::Start() {
    SetActive(NodeAlert, false);
    SetLogo();
    SetActive(NodeLoading, false);
    // Update takes this node's active state as its signal to run, so hiding it also keeps the
    // unpacking count still until HotfixFinished.
    SetActive(NodeUnpacking, false);

    // Both signals are connected before StartHotfix is called below, so that statuses raised
    // during that call are not missed.
    StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get();
    if (hotfix != nullptr) {
        m_StatusConnection =
            hotfix->OnUpdateStatus().Add({this, &LaunchForm::OnUpdateHotfixStatus});
        m_DownloadConnection =
            hotfix->OnUpdateDownloadStatus().Add({this, &LaunchForm::OnUpdateDownloadStatus});
    }
    StartLoadingAnim();
    LogCustomEvent("start_hotfix");
    // The missing component is dealt with only after this, so the start event is logged in either
    // case.
    if (hotfix == nullptr) {
        engine::Log::Error("LaunchForm: the launcher has no hot-update component");
        return;
    }
    // Kept last: statuses may reach the listener before this call returns, and the nodes must be
    // in their starting state by then.
    hotfix->StartHotfix();
}

void LaunchForm::Update() {
    ++tick;
    const engine::SceneObject* unpacking = NodeUnpacking.Get();
    // Without the stopped flag, the next call would pull a completed bar back to the random count
    // while the node is still shown.
    if (unpacking == nullptr || !unpacking->activeSelf() || m_UnpackingStopped) return;
    // The count follows calls, not work done: 200 gives a fill of 0.25 and the text "25", and
    // beyond 800 the clamp holds both at full.
    unpackTick += std::uniform_int_distribution<int>(1, 4)(m_Random);
    const float fill = engine::Mathf::Clamp01(static_cast<float>(unpackTick) / kUnpackingFullTicks);
    SetFill(ImgUnpackingProgress, fill);
    SetUnpackingText(FloatText(fill * 100.0f));
}

void LaunchForm::OnDestroy() {
    // The listeners are bound to this form and must not outlive it. The loading animation repeats
    // without end, so it has to be killed as well.
    m_StatusConnection.Disconnect();
    m_DownloadConnection.Disconnect();
    if (m_LoadingAnim.valid()) m_LoadingAnim.Kill();
}

void LaunchForm::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("ImgLogo", ImgLogo);
    visitor.Field("CandidateLogos", CandidateLogos);
    visitor.Field("TxtStatus", TxtStatus);
    visitor.Field("NodePanel", NodePanel);
    visitor.Field("NodeLoading", NodeLoading);
    visitor.Field("ImgProgress", ImgProgress);
    visitor.Field("TxtProgress", TxtProgress);
    visitor.Field("NodeAlert", NodeAlert);
    // The retry count is visited like the widgets. Where the visitor sets it to 3 or more, the
    // first failed version check goes straight to the dialog.
    visitor.Field("AutoRetryGetVersionTimes", AutoRetryGetVersionTimes);
    visitor.Field("NodeUnpacking", NodeUnpacking);
    visitor.Field("ImgUnpackingProgress", ImgUnpackingProgress);
    visitor.Field("TxtUnpackingProgress", TxtUnpackingProgress);
}

// ---- Listeners --------------------------------------------------------------------------------

void LaunchForm::OnUpdateHotfixStatus(HotfixStatus status) {
    engine::Log::Info("LaunchForm.OnUpdateHotfixStatus: " + HotfixStatusName(status));
    // Stored before the branches below because StartLoadingAnim reads it to decide whether it may
    // run.
    currentStatus = status;
    const auto number = static_cast<std::int32_t>(status);

    if (status == HotfixStatus::AppNeedsUpdate) {
        engine::Invoke(this, "ShowUpdateAlert", kAlertDelaySeconds);
    } else if (status == HotfixStatus::GetVersionFailed) {
        // From 0, the first three failures restart at once and bring the count to 3; the fourth
        // shows the dialog.
        if (AutoRetryGetVersionTimes > 2) {
            engine::Invoke(this, "ShowAlert", kAlertDelaySeconds);
        } else {
            // Raised before the restart, because StartHotfix can fail again inside this very call.
            // The nested run must see the new count, or the retries would not end.
            ++AutoRetryGetVersionTimes;
            // The restart's own statuses reach this listener before this call goes on.
            if (StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get()) hotfix->StartHotfix();
        }
    } else if (status == HotfixStatus::Failed) {
        engine::Invoke(this, "ShowAlert", kAlertDelaySeconds);
    }

    // From InitResource on, the version check is behind us, so a later run gets its full retries.
    // `number` is this call's own status: after a nested restart it is still -2, so the blocks
    // below leave alone what the inner calls set up.
    if (number >= static_cast<std::int32_t>(HotfixStatus::InitResource)) {
        AutoRetryGetVersionTimes = 0;
    }

    // PatchDownloaded and LoadDlls match no branch, so a download bar already on screen stays
    // until HotfixFinished.
    if (number >= 0 &&
        number <= static_cast<std::int32_t>(HotfixStatus::CreateResourceDownloader)) {
        StartLoadingAnim();
    } else if (status == HotfixStatus::StartDownloadPatch) {
        StopLoadingAnim();
        SetActive(NodeLoading, true);
        SetFill(ImgProgress, 0.0f);
        SetText(TxtProgress, "");
    } else if (status == HotfixStatus::HotfixFinished) {
        StopLoadingAnim();
        SetActive(NodeLoading, false);
        SetActive(NodeUnpacking, true);
        SetFill(ImgUnpackingProgress, 0.0f);
        // A second run would otherwise begin with the count and the stopped flag of the first.
        // Update moves the bar only once the node is active and the flag is cleared.
        unpackTick = 0;
        m_UnpackingStopped = false;
        SetUnpackingText("0");
    }

    // Sends the number rather than the name: CheckVersion gives "in_hotfix:status_1", Failed gives
    // "in_hotfix:status_-1".
    LogCustomEvent("in_hotfix:status_" + std::to_string(number));
}

void LaunchForm::OnUpdateDownloadStatus(std::int64_t totalBytes, std::int64_t currentBytes) {
    engine::Log::Info("LaunchForm.OnUpdateDownloadStatus: " + std::to_string(currentBytes) + "/" +
                      std::to_string(totalBytes));
    // With nothing to download in total the bar shows 0 %, not the 0/0 of a division.
    const auto current = static_cast<float>(currentBytes);
    // Converted before dividing, since whole-number division would give 0 until the end. 1048576
    // of 4194304 bytes gives a fill of 0.25 and the text "1.00MB/4.00MB 25.0%".
    const auto total = static_cast<float>(totalBytes);
    const float fill = totalBytes != 0 ? current / total : 0.0f;
    const float percent = totalBytes != 0 ? current * 100.0f / total : 0.0f;
    // The clamp is for the bar alone; the text prints the percentage as computed.
    SetFill(ImgProgress, engine::Mathf::Clamp01(fill));
    SetText(TxtProgress, BuiltinUtils::FormatMBBytes(currentBytes) + "/" +
                             BuiltinUtils::FormatMBBytes(totalBytes) + " " +
                             BuiltinUtils::FormatNumber(percent, 1) + "%");
}

// ---- Dialogs and buttons ----------------------------------------------------------------------

void LaunchForm::ShowAlert() {
    // Serves both Failed and a GetVersionFailed whose automatic retries are used up.
    FillAlert("TID_CHECK_VERSION_ERROR", "TID_RETRY", &LaunchForm::OnClickRetry, "TID_QUIT",
              &LaunchForm::OnClickQuit);
}

void LaunchForm::ShowUpdateAlert() {
    const StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get();
    const std::int32_t updateType = hotfix != nullptr ? hotfix->AppUpdateType : 0;
    const bool optional = updateType == AppUpdateTypes::Optional;
    engine::Log::Info("ShowUpdateAlert: " + std::to_string(updateType));
    // A forced update hides "not now".
    FillAlert("TID_APP_UPDATE", "TID_GOTO_UPDATE", &LaunchForm::OnClickGotoUpdate, "TID_NOT_NOW",
              optional ? &LaunchForm::OnClickCancelUpdate : nullptr);
}

// Lays out the one alert node for whichever dialog is due. Each part is looked up separately and
// skipped when absent, so a missing label does not keep the buttons from being wired. A null
// `onNo` hides the second button.
void LaunchForm::FillAlert(std::string_view contentId, std::string_view okId, ClickHandler onOk,
                           std::string_view noId, ClickHandler onNo) {
    SetActive(NodeAlert, true);
    if (auto* title = Part<engine::Text>(NodeAlert, "Content/title")) {
        title->SetText(GetString("TID_TIPS"));
    }
    if (auto* content = Part<engine::Text>(NodeAlert, "Content/bg_content/content")) {
        content->SetText(GetString(contentId));
    }
    if (auto* label = Part<engine::Text>(NodeAlert, "Content/btn_list/btn_ok/txt")) {
        label->SetText(GetString(okId));
    }
    if (auto* ok = Part<engine::Button>(NodeAlert, "Content/btn_list/btn_ok")) {
        // Both dialogs use this button, so the old handler has to go first; otherwise one click
        // could both retry and open the update page.
        ok->onClick().Clear();
        ok->onClick().Add({this, onOk});
    }
    if (auto* label = Part<engine::Text>(NodeAlert, "Content/btn_list/btn_no/txt")) {
        label->SetText(GetString(noId));
    }
    if (auto* no = Part<engine::Button>(NodeAlert, "Content/btn_list/btn_no")) {
        // Shown again after an update alert that hid it.
        no->sceneObject()->SetActive(onNo != nullptr);
        no->onClick().Clear();
        if (onNo != nullptr) no->onClick().Add({this, onNo});
    }
}

void LaunchForm::OnClickRetry() {
    engine::Log::Info("OnClickRetry");
    SetActive(NodeAlert, false);
    // A manual retry earns three more automatic ones before the dialog comes back.
    AutoRetryGetVersionTimes = 0;
    if (StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get()) hotfix->StartHotfix();
}

void LaunchForm::OnClickQuit() {
    engine::Log::Info("OnClickQuit");
    engine::Application::Quit();
}

// The alert stays open whatever happens here, so the button can be pressed again. Without a
// component, version info or address the click does nothing.
void LaunchForm::OnClickGotoUpdate() {
    const StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get();
    if (hotfix == nullptr || !hotfix->versionInfo) return;
    const std::optional<std::string>& address = hotfix->versionInfo->apkUrl;
    if (!address || address->empty()) return;
    // The address comes from a downloaded file: nothing but a web page is opened from it.
    if (!BuiltinUtils::IsHttpAddress(*address)) {
        engine::Log::Warning(
            "OnClickGotoUpdate: the update address is not an http or https "
            "address; it is not opened");
        return;
    }
    engine::Application::OpenURL(*address);
}

void LaunchForm::OnClickCancelUpdate() {
    engine::Log::Info("OnClickCancelUpdate");
    SetActive(NodeAlert, false);
    if (StgHotfixComponent* hotfix = StgBuiltinEntry::Hotfix.Get()) {
        // Goes on from InitResource instead of restarting, which would check the version again and
        // could lead back to this same alert.
        hotfix->EnterStatusInitResource();
    }
}

// ---- Through the UI service -------------------------------------------------------------------

void LaunchForm::UpdatePanel(bool enabled) {
    SetActive(NodePanel, enabled);
}

void LaunchForm::StopUnpacking() {
    // Set along with the full bar so that Update does not overwrite it during the short wait
    // before the node is hidden.
    m_UnpackingStopped = true;
    SetFill(ImgUnpackingProgress, 1.0f);
    SetUnpackingText(FloatText(100.0f));
    engine::StartRoutine(this, HideUnpackingLater());
}

engine::Routine LaunchForm::HideUnpackingLater() {
    // Leaves the full bar on screen for 0.3 seconds, so that its completion can be seen.
    co_yield engine::WaitForSecondsRealtime(kUnpackingHideSeconds);
    SetActive(NodeUnpacking, false);
}

// ---- Pieces -----------------------------------------------------------------------------------

void LaunchForm::SetLogo() {
    const StgBaseComponent* base = StgBuiltinEntry::Base.Get();
    std::size_t index = 0;
    // A missing base component counts as Unknown, and any language not listed takes logo 0.
    // CandidateLogos must therefore be ordered: default, Traditional Chinese, Japanese, Korean.
    switch (base != nullptr ? base->Language : engine::SystemLanguage::Unknown) {
        case engine::SystemLanguage::ChineseTraditional: index = 1; break;
        case engine::SystemLanguage::Japanese: index = 2; break;
        case engine::SystemLanguage::Korean: index = 3; break;
        default: index = 0; break;
    }
    engine::Image* logo = ImgLogo.Get();
    if (logo == nullptr) return;
    // With two logos and Korean, index 3 is out of range: the image keeps the sprite it already
    // has.
    if (index >= CandidateLogos.size()) {
        engine::Log::Error("LaunchForm: no logo " + std::to_string(index) + " among " +
                           std::to_string(CandidateLogos.size()));
        return;
    }
    logo->SetSprite(CandidateLogos[index].Get());
    // Must follow SetSprite, because the native size is that of the sprite now set.
    logo->SetNativeSize();
}

void LaunchForm::StartLoadingAnim() {
    // Only Init to CreateResourceDownloader may animate, so a call made after a failure or once
    // the download has begun changes nothing.
    const auto number = static_cast<std::int32_t>(currentStatus);
    if (number < 0 || number > static_cast<std::int32_t>(HotfixStatus::CreateResourceDownloader)) {
        return;
    }
    // Each early status asks for the animation; keeping the running one stops the dots from
    // starting over every time.
    if (IsLoadingAnimRunning()) return;
    const std::string text = GetString("TID_CHECK_VERSION_ING");
    // The callbacks hold copies of the reference and the text, not the form. The text is looked up
    // once per start, so a changed language shows at the next start.
    const engine::Ref<engine::Text> status = TxtStatus;
    engine::Sequence sequence = engine::NewSequence();
    sequence.AppendCallback([status, text] { SetText(status, text); })
        .AppendInterval(0.25)
        .AppendCallback([status, text] { SetText(status, text + "."); })
        .AppendInterval(0.25)
        .AppendCallback([status, text] { SetText(status, text + ".."); })
        .AppendInterval(0.25)
        .AppendCallback([status, text] { SetText(status, text + "..."); })
        .AppendInterval(0.5);
    // One round lasts 1.25 seconds: three waits of 0.25 and one of 0.5. It repeats until
    // StopLoadingAnim or OnDestroy kills it.
    sequence.SetLoops(-1).SetTarget(this);
    m_LoadingAnim = sequence;
}

void LaunchForm::StopLoadingAnim() {
    // Killed before the handle is replaced, since the form could not reach the endless sequence
    // afterwards. The text is cleared last, when no callback can write to it again.
    if (m_LoadingAnim.valid()) m_LoadingAnim.Kill();
    m_LoadingAnim = engine::Sequence();
    SetText(TxtStatus, "");
}

std::string LaunchForm::GetString(std::string_view key) const {
    const StgLocalizationComponent* localization = StgBuiltinEntry::Localization.Get();
    // Without a localization component the key itself is shown, so the screen still has some text.
    return localization != nullptr ? localization->GetString(key) : std::string(key);
}

void LaunchForm::SetUnpackingText(std::string_view percent) {
    // The number lands where the dictionary text has "{0}"; a text without it is shown with no
    // number.
    SetText(TxtUnpackingProgress, FillFormat(GetString("TID_UNPACKING"), percent));
}

void LaunchForm::LogCustomEvent(std::string_view eventName) const {
    // With no analytics component the event is dropped without a log line, and the launch goes on.
    if (StgAnalyticsComponent* analytics = StgBuiltinEntry::Analytics.Get()) {
        analytics->LogCustomEvent(eventName);
    }
}
