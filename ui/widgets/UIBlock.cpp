#include "ui/widgets/UIBlock.h"

STG_REGISTER_TYPE(LumoFramework::UIBlock, engine::Graphic, "LumoFramework.UIBlock");
