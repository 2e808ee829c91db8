/*
 * Registers the three test binds with their base types under "tests." names, by which template
 * JSON can list them.
 */
#include "BindTestClasses.h"

#include "engine/core/TypeInfo.h"

STG_REGISTER_TYPE(bindingtest::CountingDataBind, LumoBind::UIDataBindSelectBase,
                  "tests.CountingDataBind");
STG_REGISTER_TYPE(bindingtest::CountingEventBind, LumoBind::UIEventBind, "tests.CountingEventBind");
STG_REGISTER_TYPE(bindingtest::ResultBoolBind, LumoBind::UIDataBindBool, "tests.ResultBoolBind");
