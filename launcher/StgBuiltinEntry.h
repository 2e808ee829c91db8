#pragma once
// The launcher's entry component and its registry of the seven service components.
//
// The entry component sits on the root of the launcher object; the services sit on that root or
// on objects below it. When the entry starts it finds each service (the first in its hierarchy,
// active objects only) and stores it here, in the order of the fields below; the localization
// component loads the launcher texts as soon as it is found, so that they are ready before the
// launch form exists; last the UI component creates the launch form, which starts the hot update.
//
// The fields are none until the entry starts and keep their components for the life of the
// process; the hot-loaded code reads them to reach the launcher's services. They are weak
// handles: a service that is gone reads as none instead of dangling. Main thread only.
//
// The launcher's settings are handed to the entry by whoever made the launcher object, before its
// first frame; the entry hands them on to the services that read them (the analytics and the
// hot update) at once and again when it starts. Without a set the defaults hold.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "launcher/LauncherSettings.h"

class StgBaseComponent;
class StgAnalyticsComponent;
class StgResourceComponent;
class StgLocalizationComponent;
class StgUIComponent;
class StgHotfixComponent;
class StgTypeRefComponent;

class StgBuiltinEntry : public engine::Component {
public:
    static inline engine::Ref<StgBaseComponent> Base;
    static inline engine::Ref<StgAnalyticsComponent> Analytics;
    static inline engine::Ref<StgResourceComponent> Resource;
    static inline engine::Ref<StgLocalizationComponent> Localization;
    static inline engine::Ref<StgUIComponent> UI;
    static inline engine::Ref<StgHotfixComponent> Hotfix;
    static inline engine::Ref<StgTypeRefComponent> TypeRef;

    void SetSettings(LauncherSettings settings);
    const LauncherSettings& Settings() const { return m_Settings; }

    void Start() override;

private:
    // Hands the settings to the services in this object's hierarchy.
    void HandOnSettings();

    LauncherSettings m_Settings;
};
