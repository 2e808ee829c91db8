/*
 * Stores an event as its name and parameter types, and rebuilds one by reading both before the
 * creator picks a class for them.
 */
#include "ui/binding/UIEvent.h"

#include "ui/binding/UIEventBaseHelper.h"

namespace LumoBind {

void UIEventBase::VisitFields(engine::FieldVisitor& visitor) {
    visitor.Field("m_EventName", m_EventName);
    if (visitor.isReading()) {
        visitor.Field("AllEventParamType", AllEventParamType);
    } else {
        // The class's types, which are what a later read creates the class from.
        const std::span<const EUIEventParamType> types = ClassParamTypes();
        // AllEventParamType can differ from the class: an unknown value given to the creator stays
        // in that list while the class is built with Int in its place, so Int is what gets written
        // here.
        std::vector<EUIEventParamType> stored(types.begin(), types.end());
        visitor.Field("AllEventParamType", stored);
    }
}

std::unique_ptr<UIEventBase> UIEventBase::CreateStored(engine::FieldVisitor& visitor) {
    std::string name;
    std::vector<EUIEventParamType> types;
    visitor.Field("m_EventName", name);
    visitor.Field("AllEventParamType", types);
    if (visitor.failed()) return nullptr;
    std::unique_ptr<UIEventBase> event = UIEventBaseHelper::CreatorUIEventBase(name, types);
    if (event == nullptr) {
        visitor.Fail("no event class for the parameter types" +
                     UIEventBaseHelper::GetAllParamTypeToString(&types));
    }
    return event;
}

}  // namespace LumoBind
