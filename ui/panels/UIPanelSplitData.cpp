/*
 * Hands a panel's view layout to a field visitor under the stored names, which must keep matching
 * the keys in saved templates.
 */
#include "ui/panels/UIPanelSplitData.h"

#include "engine/templates/FieldVisitor.h"

namespace LumoFramework {

void UIPanelSplitData::VisitFields(engine::FieldVisitor& visitor) {
    visitor.Field("Panel", Panel);
    visitor.Field("AllViewParent", AllViewParent);
    visitor.Field("AllCommonView", AllCommonView);
    visitor.Field("AllCreateView", AllCreateView);
    visitor.Field("AllPopupViewParent", AllPopupViewParent);
    visitor.Field("AllPopupView", AllPopupView);
}

}  // namespace LumoFramework
