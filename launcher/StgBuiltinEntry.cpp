/*
 * Finds the launcher's services, publishes them in static handles and sets the launch going. The
 * order in Start matters: settings first, then the lookups with the texts loaded before the UI is
 * found, and the launch form last, because the hot update it starts reaches its services through
 * these handles.
 */
#include "launcher/StgBuiltinEntry.h"

#include "engine/core/TypeInfo.h"
#include "launcher/StgAnalyticsComponent.h"
#include "launcher/StgBaseComponent.h"
#include "launcher/StgHotfixComponent.h"
#include "launcher/StgLocalizationComponent.h"
#include "launcher/StgResourceComponent.h"
#include "launcher/StgTypeRefComponent.h"
#include "launcher/StgUIComponent.h"

STG_REGISTER_TYPE(StgBuiltinEntry, engine::Component, "StgBuiltinEntry");

void StgBuiltinEntry::SetSettings(LauncherSettings settings) {
    m_Settings = std::move(settings);
    HandOnSettings();
}

// The argument true includes inactive objects, so a service that is switched off still has its
// settings when it is activated later. The lookups in Start pass no such flag.
void StgBuiltinEntry::HandOnSettings() {
    for (StgAnalyticsComponent* analytics : GetComponentsInChildren<StgAnalyticsComponent>(true)) {
        analytics->SetSettings(m_Settings);
    }
    for (StgHotfixComponent* hotfix : GetComponentsInChildren<StgHotfixComponent>(true)) {
        hotfix->SetSettings(m_Settings);
    }
}

void StgBuiltinEntry::Start() {
    // Repeated here so that services added below this object after SetSettings receive the
    // settings as well.
    HandOnSettings();
    Base = GetComponentInChildren<StgBaseComponent>();
    Analytics = GetComponentInChildren<StgAnalyticsComponent>();
    Resource = GetComponentInChildren<StgResourceComponent>();
    Localization = GetComponentInChildren<StgLocalizationComponent>();
    if (StgLocalizationComponent* localization = Localization.Get()) {
        localization->InitLocalization();
    }
    UI = GetComponentInChildren<StgUIComponent>();
    Hotfix = GetComponentInChildren<StgHotfixComponent>();
    TypeRef = GetComponentInChildren<StgTypeRefComponent>();
    // By now all seven lookups are done, so the form and the update can read any handle, though
    // one may be none.
    if (StgUIComponent* ui = UI.Get()) ui->InitLaunchForm();
}
