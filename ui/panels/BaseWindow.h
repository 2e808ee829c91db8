#pragma once
// BaseWindow: the common base of the two kinds of window, BasePanel and BaseView. A registration
// record whose CodeType is BasePanel is a panel: the registry also finds it by its panel name
// (UIBindHelper.h).

#include "ui/panels/UIBase.h"

namespace LumoFramework {

class BaseWindow : public UIBase {
protected:
    BaseWindow() = default;
};

class BasePanel : public BaseWindow {
protected:
    BasePanel() = default;
};

class BaseView : public BaseWindow {};

}  // namespace LumoFramework
