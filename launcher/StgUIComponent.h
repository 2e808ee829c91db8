#pragma once
// The launcher's UI service: creates the launch form and passes the hot-loaded game's requests on
// to it. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

class StgUIComponent : public engine::Component {
public:
    // The instance of the launch form template.
    engine::Ref<engine::SceneObject> NodeLaunchForm;

    // Instantiates the built-in template "Launch/LaunchForm" as a child of this component's
    // object; a missing template is logged and leaves NodeLaunchForm none.
    void InitLaunchForm();
    // When the launch form exists: shows or hides its panel.
    void UpdateLaunchPanel(bool enabled);
    // When the launch form exists: completes its unpacking bar.
    void StopUnpacking();
};
