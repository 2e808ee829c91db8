#include "ui/panels/UIBase.h"

#include "engine/core/TypeInfo.h"
#include "ui/panels/BaseWindow.h"

STG_REGISTER_TYPE(LumoFramework::UIBase, engine::Object, "LumoFramework.UIBase");
STG_REGISTER_TYPE(LumoFramework::BaseComponent, LumoFramework::UIBase,
                  "LumoFramework.BaseComponent");
STG_REGISTER_TYPE(LumoFramework::BaseWindow, LumoFramework::UIBase, "LumoFramework.BaseWindow");
STG_REGISTER_TYPE(LumoFramework::BasePanel, LumoFramework::BaseWindow, "LumoFramework.BasePanel");
STG_REGISTER_TYPE(LumoFramework::BaseView, LumoFramework::BaseWindow, "LumoFramework.BaseView");
