#pragma once
// What the launcher's UI service asks of the launch form component: show or hide its panel, and
// complete its unpacking bar. The component on the root of the "Launch/LaunchForm" template
// implements it.

class ILaunchForm {
public:
    virtual ~ILaunchForm() = default;
    virtual void UpdatePanel(bool enabled) = 0;
    virtual void StopUnpacking() = 0;
};
