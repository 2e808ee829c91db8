/*
 * Turns a left-button pointer click, or a direct call, into one raise of the click event while
 * clickable.
 */
#include "engine/ui/Button.h"

namespace engine {

bool Button::Click() {
    if (!IsClickable()) return false;
    m_OnClick.RaiseCatching(nullptr);
    return true;
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == PointerButton::Left) Click();
}

STG_REGISTER_TYPE(engine::Button, engine::Selectable, "engine.Button");

}  // namespace engine
