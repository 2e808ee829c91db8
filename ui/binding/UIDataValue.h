#pragma once
// Data values: the typed cells that a UI template's data table holds and that binds show.
//
// A cell (`UIDataValue`) holds one value of a fixed type and two kinds of listeners:
// - untyped listeners (no arguments): the binds, which refresh on every stored change; framework-
//   internal, game code reaches them through UIDataHelper;
// - typed listeners (new value, old value): game code; they run only when the writer asks.
//
// `UIDataValueBase<T>::SetValue(value, force, notify)`:
//   1. unless `force`, a value equal to the stored one (under the cell's equality rule) stores
//      nothing, runs no listener and gives false;
//   2. the value is stored;
//   3. the untyped listeners run, always;
//   4. with `notify`, the typed listeners run with (value as passed, the value stored before);
//   5. true.
// Listeners run in the order they were added; adding a listener first removes an equal one (so it
// is never listed twice and moves to the end); removing an absent one does nothing. A listener's
// exception is logged and thrown on to the writer: the value stays stored, later listeners do not
// run. Listeners may add and remove listeners while they run (engine/core/Event.h's rules).
//
// Values are exact: an int cell is a `UIDataValueBase<std::int32_t>`, never read as an int64. A
// string cell holds `std::optional<std::string>`, so that none and "" stay two values. The typed
// cells (UIDataValues.h) fix each type's equality, ordering, text and hash; UIDataHelper.h reads
// and writes cells without knowing their class.
//
// Stored form: a cell is stored as {"type": its EUIBindDataType number, "m_Value": the value}
// (docs/templates.md); listeners are never stored, so a cell read from a template has none.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "engine/core/Value.h"
#include "engine/templates/FieldVisitor.h"
#include "foundation/EnumNames.h"
#include "ui/binding/UIBindCommon.h"

namespace LumoBind {

// The type of a data value. The numbers are stored in template data and are the bit positions of
// the binds' type masks.
enum class EUIBindDataType : std::int32_t {
    Bool = 0,
    String = 1,
    Int = 2,
    Float = 3,
    Vector3 = 4,
    List_Int = 5,
    List_Long = 6,
    List_String = 7,  // no cell class
    Long = 8,
    Uint = 9,
    Ulong = 10,   // no cell class
    Double = 11,  // no cell class
    Vector2 = 12,
    Color = 13,
};

}  // namespace LumoBind

template <>
struct LumoFramework::EnumNames<LumoBind::EUIBindDataType> {
    using E = LumoBind::EUIBindDataType;
    static constexpr EnumEntry<E> Items[] = {
        {E::Bool, "Bool"},
        {E::String, "String"},
        {E::Int, "Int"},
        {E::Float, "Float"},
        {E::Vector3, "Vector3"},
        {E::List_Int, "List_Int"},
        {E::List_Long, "List_Long"},
        {E::List_String, "List_String"},
        {E::Long, "Long"},
        {E::Uint, "Uint"},
        {E::Ulong, "Ulong"},
        {E::Double, "Double"},
        {E::Vector2, "Vector2"},
        {E::Color, "Color"},
    };
};

namespace LumoBind {

class UIDataHelper;

// The root of every cell.
class UIDataValue {
public:
    using ValueChangAction = engine::Delegate<void()>;

    virtual ~UIDataValue() = default;
    // A cell holds listeners: it is neither copied nor moved (copy its value with SetValueFrom).
    UIDataValue(const UIDataValue&) = delete;
    UIDataValue& operator=(const UIDataValue&) = delete;

    // ---- What the cell holds -------------------------------------------------------------------
    virtual EUIBindDataType UIBindDataType() const = 0;
    // The value type; messages print its name.
    virtual const UIValueType& UIDataValueType() const = 0;

    // ---- General object operations -------------------------------------------------------------
    // Whether `other` is this cell, or a cell of the same class holding an equal value under the
    // class's rule; false for none and for a cell of another class.
    virtual bool Equals(const UIDataValue* other) const = 0;
    // Whether `object` holds a plain value of the cell's type equal to the stored one.
    virtual bool Equals(const engine::Value& object) const = 0;
    virtual std::int32_t GetHashCode() const = 0;
    virtual std::string ToString() const = 0;

    // ---- Framework-internal ---------------------------------------------------------------------
    // Copies the value of `dataValue` into this cell, forced and notifying; false (logged) when
    // `dataValue` is none or of another value type.
    virtual bool SetValueFrom(const UIDataValue* dataValue) = 0;
    // Untyped listeners, run on every stored change.
    void AddValueChangeAction(ValueChangAction action) {
        m_OnValueChangAction.Add(std::move(action));
    }
    void RemoveValueChangeAction(const ValueChangAction& action) {
        m_OnValueChangAction.Remove(action);
    }
    void InvokeValueChangAction() {
        try {
            RaiseUntyped();
        } catch (...) {
            detail::LogListenerError(std::current_exception());
            throw;
        }
    }
    std::size_t ValueChangActionCount() const { return m_OnValueChangAction.Count(); }

    // ---- Stored form ----------------------------------------------------------------------------
    // The type number; a typed cell adds its value.
    virtual void VisitFields(engine::FieldVisitor& visitor);
    // The cell of the stored type number, before its value is read; refuses the stored data when
    // the number is missing or names no cell class.
    static std::unique_ptr<UIDataValue> CreateStored(engine::FieldVisitor& visitor);

protected:
    UIDataValue() = default;
    // Runs the untyped listeners; their exception propagates unlogged. The walk is out of line,
    // so that a write stays small enough to be inlined where it is made.
    void RaiseUntyped() {
        if (m_OnValueChangAction.Count() > 0) RaiseUntypedListed();
    }

private:
    void RaiseUntypedListed();

    engine::Event<void()> m_OnValueChangAction;
};

// What reads a cell's value.
template <class T>
class IUIDataValue {
public:
    virtual ~IUIDataValue() = default;
    virtual const T& GetValue() const = 0;
};

// A cell of value type T. The framework's cells are in UIDataValues.h; game code may derive its
// own (T must then be a type a stored field can have, FieldVisitor.h).
template <class T>
class UIDataValueBase : public UIDataValue, public IUIDataValue<T> {
public:
    using ValueChangeAction = engine::Delegate<void(ParamPass<T>, ParamPass<T>)>;

    const UIValueType& UIDataValueType() const override { return UIValueTypeOf<T>(); }

    bool Equals(const UIDataValue* other) const override {
        if (other == nullptr) return false;
        if (other == this) return true;
        if (typeid(*other) != typeid(*this)) return false;
        return EqualsValue(static_cast<const UIDataValueBase&>(*other).m_Value);
    }
    using UIDataValue::Equals;

    const T& GetValue() const override { return m_Value; }

    // Typed listeners (new value, old value).
    void AddValueChangeAction(ValueChangeAction action) {
        m_OnValueChangeAction.Add(std::move(action));
    }
    void RemoveValueChangeAction(const ValueChangeAction& action) {
        m_OnValueChangeAction.Remove(action);
    }
    void InvokeValueChangAction(ParamPass<T> newValue, ParamPass<T> oldValue) {
        try {
            m_OnValueChangeAction.Raise(newValue, oldValue);
        } catch (...) {
            detail::LogListenerError(std::current_exception());
            throw;
        }
    }
    std::size_t ValueChangeActionCount() const { return m_OnValueChangeAction.Count(); }
    using UIDataValue::AddValueChangeAction;
    using UIDataValue::InvokeValueChangAction;
    using UIDataValue::RemoveValueChangeAction;

    // Stores `value` by the rules at the top of this file; whether it stored.
    bool SetValue(ParamPass<T> value, bool force = false, bool notify = true) {
        return Store(*this, value, force, notify);
    }

    // SetValue with the value of `dataValue`; false (logged) when it is none or a cell of another
    // value type.
    bool SetValueFrom(const UIDataValue* dataValue, bool force, bool notify = true) {
        if (dataValue == nullptr) {
            LumoFramework::Logger::LogError("{0} 失败，Value为空", UIValueTypeOf<T>().name);
            return false;
        }
        if (const auto* same = dynamic_cast<const UIDataValueBase*>(dataValue)) {
            return SetValue(same->m_Value, force, notify);
        }
        LumoFramework::Logger::LogError("失败，类型不一致 当前类型 {0} 传入类型 {1}",
                                        UIValueTypeOf<T>().name, dataValue->UIDataValueType().name);
        return false;
    }
    bool SetValueFrom(const UIDataValue* dataValue) final { return SetValueFrom(dataValue, true); }

    void VisitFields(engine::FieldVisitor& visitor) override {
        UIDataValue::VisitFields(visitor);
        visitor.Field("m_Value", m_Value);
    }

protected:
    UIDataValueBase() = default;
    explicit UIDataValueBase(T initial) : m_Value(std::move(initial)) {}

    // SetValue's steps on a cell of class Self; a final class's EqualsValue and SetValueFrom are
    // then called directly (this is the path of every write).
    template <class Self>
    static bool Store(Self& self, ParamPass<T> value, bool force, bool notify) {
        if (!force && self.EqualsValue(value)) return false;
        if constexpr (std::is_trivially_copyable_v<T>) {
            const T old = self.m_Value;
            self.SetValueFrom(value);
            self.RaiseChanged(value, notify ? &old : nullptr);
        } else {
            // The value before, as it was: a list cell's typed listeners see the old elements.
            std::optional<T> old;
            if (notify) old.emplace(self.m_Value);
            self.SetValueFrom(value);
            self.RaiseChanged(value, old ? &*old : nullptr);
        }
        return true;
    }

    // Stores the value (plain assignment; a list keeps its storage).
    virtual void SetValueFrom(ParamPass<T> value) { m_Value = value; }
    // Whether the stored value equals `value` under the cell's rule.
    virtual bool EqualsValue(ParamPass<T> value) const = 0;

    T m_Value{};

private:
    // The untyped listeners, then the typed ones when there is an old value to tell; one
    // exception handler for both. Inlined into the write: a call here costs a third of a write
    // with a few listeners (bench/ui_binding_bench).
    [[gnu::always_inline]] void RaiseChanged(ParamPass<T> value, const T* old) {
        try {
            RaiseUntyped();
            if (old != nullptr) m_OnValueChangeAction.Raise(value, *old);
        } catch (...) {
            detail::LogListenerError(std::current_exception());
            throw;
        }
    }

    engine::Event<void(ParamPass<T>, ParamPass<T>)> m_OnValueChangeAction;
};

}  // namespace LumoBind
