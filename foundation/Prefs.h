#pragma once
// Typed preferences over the engine's preference store (engine::Prefs): integer, float, text,
// Boolean, enumeration and array values that cache what they read, write through at once, and
// can sit under a group key (per account, per server) whose change moves a written value to the
// new key.
//
// - The store key is the value key, or, with a group, the group's `Key()` + "|" + the value key.
//   A grouped preference whose own key is absent falls back to a value stored under the bare
//   value key (kept from before the game grouped it), then to the default.
// - Every set and delete goes to the store at once (in memory; the store saves its file on its
//   own schedule, see docs/prefs.md). Setting the value the cache already holds writes nothing.
// - Once set or deleted in this process the cached value wins over the store. A deleted value
//   reads as the type's zero (0, 0.0, false, empty), not as the default given at construction.
// - When the group's `Version()` changes, the next access rebuilds the key: a value set in this
//   process moves (the old key is deleted, the value written under the new one); a value only
//   read is read again under the new key; after a delete nothing is written, and the next read
//   goes to the store under the new key.
// - The preferences are value records: a copy carries its own cache and key. Keep one in a
//   field and work on it there. Main thread only.
// - No group is a null group pointer; none for a text is the empty text.

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Prefs.h"
#include "foundation/CollectionPools.h"
#include "foundation/EnumNames.h"
#include "foundation/StrConv.h"
#include "foundation/StrUtil.h"
#include "foundation/TypeExt.h"

namespace LumoFramework {

// ---- cache state ---------------------------------------------------------------------------
enum class RwFlag : int32_t {
    None = 0,
    Write = 1,  // the cache holds a value written or deleted in this process
    Read = 2,   // the cache holds the value read from the store
    Full = 3,
};

class RwFlagExt {
public:
    RwFlagExt() = delete;

    static constexpr RwFlag Mark(RwFlag owner, RwFlag flags) {
        return static_cast<RwFlag>(Bits(owner) | Bits(flags));
    }
    static constexpr RwFlag Unmark(RwFlag owner, RwFlag flags) {
        return static_cast<RwFlag>(Bits(owner) & ~Bits(flags));
    }
    static constexpr void MarkSelf(RwFlag& owner, RwFlag flags) { owner = Mark(owner, flags); }
    static constexpr void UnmarkSelf(RwFlag& owner, RwFlag flags) { owner = Unmark(owner, flags); }
    // Every bit of `flags` is set.
    static constexpr bool Has(RwFlag owner, RwFlag flags) {
        return (Bits(owner) & Bits(flags)) == Bits(flags);
    }
    // Some bit of `flags` is set.
    static constexpr bool Overlaps(RwFlag owner, RwFlag flags) {
        return (Bits(owner) & Bits(flags)) != 0;
    }

private:
    static constexpr int32_t Bits(RwFlag f) { return static_cast<int32_t>(f); }
};

// ---- group key -----------------------------------------------------------------------------
// Supplied by the game. A new `Version()` tells the preferences that `Key()` may have changed.
class IGroupKey {
public:
    virtual ~IGroupKey() = default;
    virtual int32_t Version() const = 0;
    virtual std::string Key() const = 0;
};

// ---- the cached preference -----------------------------------------------------------------
template <class T>
class Prefs {
public:
    // Reads and writes values of type T in the store.
    class IPrefsAccessor {
    public:
        virtual bool HasKey(std::string_view key) const = 0;
        virtual T Get(std::string_view key) const = 0;
        virtual void Set(std::string_view key, const T& value) const = 0;

    protected:
        // The accessors are shared stateless instances, never owned through this interface.
        ~IPrefsAccessor() = default;
    };

    // The group version of a key not built yet.
    static constexpr int32_t kNotBuilt = std::numeric_limits<int32_t>::min();

    // `accessor` must outlive the preference (the shared `Inst` of an accessor class does).
    Prefs(std::string key, std::shared_ptr<const IGroupKey> groupKey, T defValue,
          const IPrefsAccessor& accessor)
        : m_value(defValue),
          m_key(key),
          m_valueKey(std::move(key)),
          m_groupKey(std::move(groupKey)),
          m_accessor(&accessor),
          m_defValue(std::move(defValue)) {
        UpdateKey(false);
    }

    const T& Value() {
        UpdateKey(false);
        if (RwFlagExt::Overlaps(m_rwFlag, RwFlag::Full)) return m_value;
        if (m_accessor->HasKey(m_key)) {
            m_value = m_accessor->Get(m_key);
        } else if (m_groupKey && m_accessor->HasKey(m_valueKey)) {
            m_value = m_accessor->Get(m_valueKey);
        } else {
            m_value = m_defValue;
        }
        RwFlagExt::MarkSelf(m_rwFlag, RwFlag::Read);
        return m_value;
    }

    void SetValue(const T& value) {
        UpdateKey(false);
        if (RwFlagExt::Overlaps(m_rwFlag, RwFlag::Full) && SameValue(value, m_value)) return;
        m_value = value;
        m_deleted = false;
        RwFlagExt::MarkSelf(m_rwFlag, RwFlag::Write);
        m_accessor->Set(m_key, m_value);
    }

    void Delete() {
        UpdateKey(true);
        m_value = T{};
        m_groupKeyVer = kNotBuilt;
        m_deleted = true;
        RwFlagExt::MarkSelf(m_rwFlag, RwFlag::Write);
        engine::Prefs::DeleteKey(m_key);
    }

    // The key in the store, as last built.
    const std::string& StoreKey() const { return m_key; }

private:
    void UpdateKey(bool notWrite) {
        if (!m_groupKey) return;
        const int32_t version = m_groupKey->Version();
        if (version == m_groupKeyVer) return;
        m_groupKeyVer = version;
        std::string old = std::exchange(m_key, StrUtil::Concat(m_groupKey->Key(), '|', m_valueKey));
        if (RwFlagExt::Has(m_rwFlag, RwFlag::Write) && old != m_key) {
            if (m_deleted) {
                // The delete happened under the old key; carrying it over would write the zero
                // value under the new one. Forget it and read the new key.
                m_deleted = false;
                RwFlagExt::UnmarkSelf(m_rwFlag, RwFlag::Write);
            } else {
                engine::Prefs::DeleteKey(old);
                if (!notWrite) m_accessor->Set(m_key, m_value);
            }
        }
        RwFlagExt::UnmarkSelf(m_rwFlag, RwFlag::Read);
    }

    static bool SameValue(const T& a, const T& b) {
        if constexpr (std::is_floating_point_v<T>) {
            // NaN equals NaN here, so setting NaN twice writes once.
            if (a != a) return b != b;
        }
        return a == b;
    }

    T m_value;
    std::string m_key;
    std::string m_valueKey;
    RwFlag m_rwFlag = RwFlag::None;
    int32_t m_groupKeyVer = kNotBuilt;
    std::shared_ptr<const IGroupKey> m_groupKey;
    const IPrefsAccessor* m_accessor;
    T m_defValue;
    // The written state comes from `Delete()`: nothing to carry to a new key.
    bool m_deleted = false;
};

// ---- accessors -----------------------------------------------------------------------------
// The store's own calls for one of its three value types; `Inst` is the shared instance.
template <class T>
class StoreAccessor final : public Prefs<T>::IPrefsAccessor {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                      std::is_same_v<T, std::string>,
                  "the store keeps 32-bit integers, floats and texts only");

public:
    static const StoreAccessor Inst;

    bool HasKey(std::string_view key) const override { return engine::Prefs::HasKey(key); }
    T Get(std::string_view key) const override {
        if constexpr (std::is_same_v<T, int32_t>) {
            return engine::Prefs::GetInt(key);
        } else if constexpr (std::is_same_v<T, float>) {
            return engine::Prefs::GetFloat(key);
        } else {
            return engine::Prefs::GetString(key);
        }
    }
    void Set(std::string_view key, const T& value) const override {
        if constexpr (std::is_same_v<T, int32_t>) {
            engine::Prefs::SetInt(key, value);
        } else if constexpr (std::is_same_v<T, float>) {
            engine::Prefs::SetFloat(key, value);
        } else {
            engine::Prefs::SetString(key, value);
        }
    }
};

// Stateless, so initialised at compile time: usable from other static objects' constructors.
template <class T>
constinit const StoreAccessor<T> StoreAccessor<T>::Inst{};

using IntAccessor = StoreAccessor<int32_t>;
using FloatAccessor = StoreAccessor<float>;
using StrAccessor = StoreAccessor<std::string>;

namespace detail {

// Scoped enumerations (which always have a fixed underlying type, so that any stored integer
// converts to one of their values without undefined behaviour) of at most 32 bits, so that
// every value survives the store's 32-bit integer.
template <class E>
concept Int32Enum = std::is_enum_v<E> && !std::is_convertible_v<E, int> &&
                    sizeof(std::underlying_type_t<E>) <= sizeof(int32_t);

// A preference shown as T and kept in the store as S (T itself, or an integer for Booleans and
// enumerations).
template <class T, class S = T>
class TypedPrefs {
public:
    TypedPrefs(std::string key, std::shared_ptr<const IGroupKey> groupKey, T defValue)
        : m_value(std::move(key), std::move(groupKey), ToStored(std::move(defValue)),
                  StoreAccessor<S>::Inst) {}

    T Value() { return FromStored(m_value.Value()); }
    void SetValue(T value) { m_value.SetValue(ToStored(std::move(value))); }
    void Delete() { m_value.Delete(); }
    operator T() { return Value(); }  // NOLINT: reads like the value, on purpose

private:
    static S ToStored(T value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? 1 : 0;
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<S>(value);
        } else {
            return value;
        }
    }
    static T FromStored(const S& stored) {
        if constexpr (std::is_same_v<T, bool>) {
            return stored == 1;
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(stored);
        } else {
            return stored;
        }
    }

    Prefs<S> m_value;
};

// Element types an array preference can keep: numbers, Booleans, texts and enumerations with a
// name table.
template <class T>
concept ArrElement = TypeExt::IsNumericType<T>() || std::same_as<T, bool> ||
    std::same_as<T, std::string> || NamedEnum<T>;

// Each element's text form, appended to `sb`; false for an element without a form that reads
// back as it was (a text holding the separator, an enumerator without a name).
template <ArrElement T>
bool AppendArrElement(std::string& sb, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (value.find('|') != std::string::npos) return false;
        sb += value;
    } else if constexpr (std::is_same_v<T, bool>) {
        sb += value ? "True" : "False";
    } else if constexpr (std::is_enum_v<T>) {
        const std::string_view name = EnumToName(value);
        if (name.empty()) return false;
        sb += name;
    } else {
        AppendText(sb, value);
    }
    return true;
}

bool ParseArrBool(std::string_view text, bool& value);

// Each piece with its own type's parser; false (and `value` the type's zero) when it is not one.
template <ArrElement T>
bool ParseArrElement(std::string_view text, T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        value = std::string(text);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        return ParseArrBool(text, value);
    } else if constexpr (std::is_enum_v<T>) {
        const std::optional<T> found = EnumFromName<T>(text);
        value = found.value_or(T{});
        return found.has_value();
    } else {
        return StrConv::ToNumber(text, value);
    }
}

void LogBadArrElement(std::string_view key, std::string_view piece);
void LogUnstorableArrElement(std::string_view key);

}  // namespace detail

// ---- the typed preferences -----------------------------------------------------------------
using IntPrefs = detail::TypedPrefs<int32_t>;
using FloatPrefs = detail::TypedPrefs<float>;
using StringPrefs = detail::TypedPrefs<std::string>;
// Stored as 1 or 0; any stored integer but 1 reads as false.
using BoolPrefs = detail::TypedPrefs<bool, int32_t>;
// Stored as the enumerator's integer.
template <detail::Int32Enum T>
using EnumPrefs = detail::TypedPrefs<T, int32_t>;

// An array kept as one text: the elements' text forms joined with "|". Numbers are written in
// the "C" locale (floating point in its shortest exact form), Booleans as "True" and "False",
// enumerations by name. Each piece is read back with its own type's parser, so Booleans and 64-bit
// integers come back exactly as they were set. A stored piece that does not parse reads as the
// type's zero and is logged. An element without a text form that reads back (a text holding "|",
// an enumerator without a name) cannot be stored, nor a lone empty text (stored as "", which
// reads back as no element): such an array is refused with a logged error and the stored value
// stays.
template <detail::ArrElement T>
class ArrPrefs {
public:
    ArrPrefs(std::string key, std::shared_ptr<const IGroupKey> groupKey)
        : m_value(std::move(key), std::move(groupKey), std::string(), StrAccessor::Inst) {}

    std::vector<T> Get() {
        std::vector<T> result;
        StrConv::ToArr<T>(m_value.Value(), StrConv::ArrSplitLv1, result,
                          [this](std::string_view piece) {
                              T element{};
                              if (!detail::ParseArrElement(piece, element)) {
                                  detail::LogBadArrElement(m_value.StoreKey(), piece);
                              }
                              return element;
                          });
        return result;
    }

    // An empty array deletes the value.
    void Set(const std::vector<T>& value) {
        if (value.empty()) {
            Delete();
            return;
        }
        SbPool::Handle sb = SbPool::Get();
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0) *sb += StrConv::ArrSplitLv1;
            if (!detail::AppendArrElement(*sb, static_cast<const T&>(value[i]))) {
                SbPool::Put(std::move(sb));
                detail::LogUnstorableArrElement(m_value.StoreKey());
                return;
            }
        }
        std::string text = SbPool::PutAndToStr(std::move(sb));
        if (text.empty()) {  // one element, an empty text: it would read back as none
            detail::LogUnstorableArrElement(m_value.StoreKey());
            return;
        }
        m_value.SetValue(std::move(text));
    }

    void Delete() { m_value.Delete(); }

private:
    Prefs<std::string> m_value;
};

}  // namespace LumoFramework
