#pragma once
// FieldVisitor: how a class names its stored fields, once, for loading, copying and saving.
//
// A component overrides Component::VisitFields and names each stored field; the same function
// serves when a template is instantiated (the visitor writes the fields from the stored data),
// when a live object is copied and when a template is saved (the visitor reads them):
//
//     class LaunchForm : public engine::Component {
//     public:
//         void VisitFields(engine::FieldVisitor& visitor) override {
//             Component::VisitFields(visitor);           // the base's fields first
//             visitor.Field("ImgLogo", ImgLogo);
//             visitor.Field("CandidateLogos", CandidateLogos);
//             visitor.Field("NodePanel", NodePanel);
//         }
//         engine::Ref<Image> ImgLogo;
//         std::vector<engine::Ref<engine::Sprite>> CandidateLogos;
//         engine::Ref<engine::SceneObject> NodePanel;
//     };
//     STG_REGISTER_TYPE(LaunchForm, engine::Component, "LaunchForm");   // in the source file
//
// A field that the stored data does not name keeps the value the class gave it. Field types:
// - bool, the integer types and enumerations (stored as their number), float, double,
//   std::string, Vector2, Vector3, Vector4, Color, Quaternion;
// - engine::Value, stored with its type tag;
// - Ref<T> for an object or component of the same template, or an asset by path;
// - std::vector<T> and OrderedDictionary<std::string, T> of any field type;
// - a class with a VisitFields(FieldVisitor&) member, held by value (stored as its fields);
// - std::unique_ptr<T> of such a class whose hierarchy is registered with TypeInfo and has a
//   virtual VisitFields: a polymorphic value, stored with its class name;
// - std::unique_ptr<T> of a hierarchy that names its classes itself: its root declares
//   `static std::unique_ptr<T> CreateStored(FieldVisitor&)`, which reads the fields that tell the
//   class (a type number, a list of parameter types) and creates it, and the object then reads
//   the rest through VisitFields, which also writes the telling fields when storing;
// - std::optional<T> of any field type: null for none.
// docs/templates.md gives the stored form of each.
//
// Reading is strict: a stored value of the wrong type refuses the whole template, with a log line
// naming the file and the path of the value inside it. Values nested deeper than
// kMaxStoredDepth pieces of that path are refused too, when read and when written, since
// reading and writing recurse once per level.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Value.h"
#include "engine/templates/OrderedDictionary.h"

namespace engine {

class FieldVisitor;

// A class whose fields are stored through a FieldVisitor.
template <class T>
concept StoredFields = requires(T& value, FieldVisitor& visitor) {
    value.VisitFields(visitor);
};

// A polymorphic root that creates the class of a stored value from the value's own fields.
template <class Base>
concept CreatesStored = requires(FieldVisitor& visitor) {
    { Base::CreateStored(visitor) } -> std::same_as<std::unique_ptr<Base>>;
};

namespace detail {

// Reads and writes references; the template builder and writer provide it.
class StoredReferences;
struct TemplateIO;
// The state of a copy of a live object made field by field (detail/FieldCopy.h).
class FieldCopy;

template <class T>
struct RefTarget {};
template <class T>
struct RefTarget<Ref<T>> {
    using type = T;
};
template <class T>
concept IsRef = requires {
    typename RefTarget<T>::type;
};

template <class T>
struct IsVectorOf : std::false_type {};
template <class T, class A>
struct IsVectorOf<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsStringDictionary : std::false_type {};
template <class V>
struct IsStringDictionary<OrderedDictionary<std::string, V>> : std::true_type {};

template <class T>
struct IsUniquePtr : std::false_type {};
template <class T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
inline constexpr bool kAlwaysFalse = false;

// Field types a copy takes over by assignment: no reference to remap, nothing to create.
template <class T>
inline constexpr bool kCopiedWhole =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
    std::is_same_v<T, Color> || std::is_same_v<T, Quaternion>;

// Types the visitor reads and writes by a function of their own (ReadLeaf, WriteLeaf).
template <class T>
inline constexpr bool kIsLeaf =
    std::is_same_v<T, bool> || std::is_floating_point_v<T> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
    std::is_same_v<T, Color> || std::is_same_v<T, Quaternion> || std::is_same_v<T, Value>;

}  // namespace detail

class FieldVisitor {
public:
    using Json = nlohmann::ordered_json;

    // How many pieces the path of a stored value may have inside its fields (about the JSON
    // nesting of its stored form: a value list in a value list adds two).
    static constexpr std::size_t kMaxStoredDepth = 256;

    FieldVisitor(const FieldVisitor&) = delete;
    FieldVisitor& operator=(const FieldVisitor&) = delete;

    // Names one stored field. Reading: the field gets the stored value, if there is one.
    // Writing: the field's value is stored.
    template <class T>
    void Field(std::string_view name, T& value) {
        if (m_failed) return;
        if (m_copy != nullptr) {
            // Copying a live object: the original's fields are noted, then handed to the copy's.
            if (!m_reading) return NoteCopied(name, &value, typeid(T));
            if (const void* from = TakeCopied(name, typeid(T))) {
                const CopyDepth depth(*this);
                if (depth.within) Copy(*static_cast<const T*>(from), value);
            }
            return;
        }
        if (m_reading) {
            const Json* stored = FindStored(name);
            if (stored == nullptr) return;
            const PathToken token(*this, name);
            Read(*stored, value);
        } else {
            const PathToken token(*this, name);
            Json out;
            Write(value, out);
            StoreWritten(name, std::move(out));
        }
    }

    // True while values are being written into the fields (instantiation, and the copy's side of
    // a copy), false while the fields are being stored or read out (saving, the original's side
    // of a copy).
    bool isReading() const { return m_reading; }

    // Refuses the stored data: `message` is logged with the file and the path of the value being
    // visited, and the template is not instantiated. For checks a class makes of its own values.
    void Fail(std::string_view message);
    bool failed() const { return m_failed; }
    // Logs a warning with the file and the path of the value being visited; nothing is refused.
    void Warn(std::string_view message) const;

private:
    friend struct detail::TemplateIO;

    FieldVisitor(bool reading, std::string_view source, std::string basePath,
                 detail::StoredReferences& references);
    // A visitor of a copy: `reading` false notes the original's fields, true hands them over.
    FieldVisitor(detail::FieldCopy& copy, bool reading);

    // Keeps one piece of the path to the value being visited, for error lines.
    class PathToken {
    public:
        PathToken(FieldVisitor& visitor, std::string_view piece) : m_visitor(visitor) {
            m_visitor.m_path.emplace_back(piece);
        }
        PathToken(FieldVisitor& visitor, std::size_t index) : m_visitor(visitor) {
            m_visitor.m_path.push_back(std::to_string(index));
        }
        ~PathToken() { m_visitor.m_path.pop_back(); }
        PathToken(const PathToken&) = delete;
        PathToken& operator=(const PathToken&) = delete;

    private:
        FieldVisitor& m_visitor;
    };

    // The fields object being read or written, and which of its keys were visited. Written
    // fields are gathered first and moved into the object once all are known: an object that
    // grows copies what it holds, subtrees included.
    struct Frame {
        const Json* reading = nullptr;
        Json* writing = nullptr;
        std::vector<bool> seen;
        std::vector<std::pair<std::string, Json>> written;
    };

    // ---- Reading ------------------------------------------------------------------------------
    template <class T>
    void Read(const Json& stored, T& value);
    void ReadLeaf(const Json& stored, bool& value);
    void ReadLeaf(const Json& stored, float& value);
    void ReadLeaf(const Json& stored, double& value);
    void ReadLeaf(const Json& stored, std::string& value);
    void ReadLeaf(const Json& stored, Vector2& value);
    void ReadLeaf(const Json& stored, Vector3& value);
    void ReadLeaf(const Json& stored, Vector4& value);
    void ReadLeaf(const Json& stored, Color& value);
    void ReadLeaf(const Json& stored, Quaternion& value);
    void ReadLeaf(const Json& stored, Value& value);
    bool ReadSigned(const Json& stored, std::int64_t& value, std::int64_t min, std::int64_t max);
    bool ReadUnsigned(const Json& stored, std::uint64_t& value, std::uint64_t max);
    bool ReadFloats(const Json& stored, float* values, std::size_t count);
    bool ExpectArray(const Json& stored);
    bool ExpectObject(const Json& stored);
    // The referenced object, none for a stored null; fails on a malformed reference.
    Object* ReadReference(const Json& stored);
    void FailWrongReference(const std::type_info& wanted, const Object& found);
    // The class named by a stored polymorphic value, checked to be a creatable `base`; its
    // fields object (or none) in `fields`. None after a failure.
    const TypeInfo* ReadStoredClass(const Json& stored, const std::type_info& base,
                                    const Json*& fields);
    // Reads the fields of `target` from the fields object `stored`.
    template <class T>
    void ReadFields(const Json& stored, T& target) {
        Frame saved = BeginReading(stored);
        target.VisitFields(*this);
        EndReading(std::move(saved));
    }
    // A value whose root creates its class from the stored fields (CreatesStored), then reads
    // the rest of them.
    template <class Base>
    void ReadSelfNamed(const Json& stored, std::unique_ptr<Base>& value) {
        if (!ExpectObject(stored)) return;
        Frame saved = BeginReading(stored);
        std::unique_ptr<Base> created = Base::CreateStored(*this);
        if (created == nullptr && !m_failed) Fail("the stored fields name no class");
        if (!m_failed) created->VisitFields(*this);
        EndReading(std::move(saved));
        if (!m_failed) value = std::move(created);
    }
    Frame BeginReading(const Json& stored);
    void EndReading(Frame saved);
    const Json* FindStored(std::string_view name);

    // ---- Writing ------------------------------------------------------------------------------
    template <class T>
    void Write(const T& value, Json& out);
    void WriteLeaf(bool value, Json& out) { out = value; }
    void WriteLeaf(float value, Json& out);
    void WriteLeaf(double value, Json& out);
    void WriteLeaf(const std::string& value, Json& out) { out = value; }
    void WriteLeaf(const Vector2& value, Json& out);
    void WriteLeaf(const Vector3& value, Json& out);
    void WriteLeaf(const Vector4& value, Json& out);
    void WriteLeaf(const Color& value, Json& out);
    void WriteLeaf(const Quaternion& value, Json& out);
    void WriteLeaf(const Value& value, Json& out);
    void WriteFloats(const float* values, std::size_t count, Json& out);
    Json WriteReference(const Object* target);
    // The registered class of a polymorphic value; none (after a failure) when unregistered.
    const TypeInfo* StoredClassOf(const std::type_info& type);
    template <class T>
    void WriteFields(const T& source, Json& out) {
        out = Json::object();
        Frame saved = std::move(m_frame);
        m_frame = Frame{nullptr, &out, {}, {}};
        // Visiting only reads the fields while writing; the class offers one function for both.
        const_cast<T&>(source).VisitFields(*this);
        MoveWrittenInto(out);
        m_frame = std::move(saved);
    }
    void StoreWritten(std::string_view name, Json value);
    void MoveWrittenInto(Json& out);
    // False, after a failure, when the value being visited lies deeper than kMaxStoredDepth.
    bool WithinDepth();

    // ---- Copying ------------------------------------------------------------------------------
    // A copy takes the original's values field by field. It gives up (FieldCopy::giveUp, nothing
    // logged) wherever the copy through stored data would log or refuse anything, so that the
    // caller can make it that way and log what it logs.
    template <class T>
    void Copy(const T& from, T& to);
    void CopyLeaf(const Value& from, Value& to);
    // The object of the copy that stands where `target` stands in the original; `target` itself
    // when it lies outside the original.
    Object* CopyReference(const Object* target);
    // The registered class of a polymorphic value, checked as reading stored data checks it;
    // none (giving up) otherwise.
    const TypeInfo* CopiedClass(const std::type_info& type, const std::type_info& base);
    void GiveUpCopy();
    // Notes `from`'s fields with a visitor of its own and hands them to `to` with another. With
    // `always` false, a value that names no field leaves `to` unvisited (as a copy through stored
    // data does for a component or a polymorphic value without fields).
    template <class T>
    void CopyFields(const T& from, T& to, bool always) {
        FieldVisitor noter(*m_copy, false);
        const std::size_t frame = noter.BeginNoting();
        const_cast<T&>(from).VisitFields(noter);
        if (noter.failed()) return GiveUpCopy();
        if (!always && IsEmptyFrame(frame)) return EndFrame(frame);
        FieldVisitor taker(*m_copy, true);
        taker.BeginTaking(frame);
        to.VisitFields(taker);
        if (!taker.EndTaking()) GiveUpCopy();
    }
    // One more piece of the copied value's stored path, for as long as it lives; `within` is
    // false (and the copy given up) when that lies deeper than stored data may go.
    class CopyDepth {
    public:
        explicit CopyDepth(FieldVisitor& visitor) : m_visitor(visitor) {
            within = m_visitor.EnterCopied();
        }
        ~CopyDepth() { m_visitor.LeaveCopied(); }
        CopyDepth(const CopyDepth&) = delete;
        CopyDepth& operator=(const CopyDepth&) = delete;
        bool within;

    private:
        FieldVisitor& m_visitor;
    };
    bool EnterCopied();
    void LeaveCopied();
    void NoteCopied(std::string_view name, const void* from, const std::type_info& type);
    const void* TakeCopied(std::string_view name, const std::type_info& type);
    std::size_t BeginNoting();
    bool IsEmptyFrame(std::size_t frame) const;
    void EndFrame(std::size_t frame);
    void BeginTaking(std::size_t frame);
    // False when the copy visited fewer fields than the original.
    bool EndTaking();

    std::string PathText() const;

    bool m_reading;
    bool m_failed = false;
    std::string_view m_source;
    std::string m_basePath;
    std::vector<std::string> m_path;
    detail::StoredReferences* m_references = nullptr;
    Frame m_frame;
    // Copying: the shared state, and the noted fields this visitor hands over ([next, end)).
    detail::FieldCopy* m_copy = nullptr;
    std::size_t m_copyFrame = 0;
    std::size_t m_copyNext = 0;
    std::size_t m_copyEnd = 0;
};

// ---- Reading ----------------------------------------------------------------------------------

template <class T>
void FieldVisitor::Read(const Json& stored, T& value) {
    if (!WithinDepth()) return;
    if constexpr (detail::kIsLeaf<T>) {
        ReadLeaf(stored, value);
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        Read(stored, raw);
        if (!m_failed) value = static_cast<T>(raw);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        std::int64_t raw = 0;
        if (ReadSigned(stored, raw, std::numeric_limits<T>::min(), std::numeric_limits<T>::max())) {
            value = static_cast<T>(raw);
        }
    } else if constexpr (std::is_integral_v<T>) {
        std::uint64_t raw = 0;
        if (ReadUnsigned(stored, raw, std::numeric_limits<T>::max())) value = static_cast<T>(raw);
    } else if constexpr (detail::IsRef<T>) {
        using Target = typename detail::RefTarget<T>::type;
        Object* found = ReadReference(stored);
        if (m_failed) return;
        if (found == nullptr) {
            value.Reset();
        } else if (auto* typed = dynamic_cast<Target*>(found)) {
            value = T(typed);
        } else {
            FailWrongReference(typeid(Target), *found);
        }
    } else if constexpr (detail::IsVectorOf<T>::value) {
        if (!ExpectArray(stored)) return;
        T list;
        list.reserve(stored.size());
        for (std::size_t i = 0; i < stored.size() && !m_failed; ++i) {
            const PathToken token(*this, i);
            typename T::value_type element{};
            Read(stored[i], element);
            list.push_back(std::move(element));
        }
        if (!m_failed) value = std::move(list);
    } else if constexpr (detail::IsStringDictionary<T>::value) {
        if (!ExpectObject(stored)) return;
        T dictionary;
        for (auto it = stored.begin(); it != stored.end() && !m_failed; ++it) {
            const PathToken token(*this, it.key());
            typename T::mapped_type element{};
            Read(it.value(), element);
            dictionary.TryAdd(it.key(), std::move(element));
        }
        if (!m_failed) value = std::move(dictionary);
    } else if constexpr (detail::IsOptional<T>::value) {
        if (stored.is_null()) {
            value.reset();
            return;
        }
        typename T::value_type held{};
        Read(stored, held);
        if (!m_failed) value = std::move(held);
    } else if constexpr (detail::IsUniquePtr<T>::value) {
        using Base = typename T::element_type;
        static_assert(std::is_polymorphic_v<Base> && StoredFields<Base>,
                      "a stored polymorphic value has a virtual VisitFields");
        if (stored.is_null()) {
            value.reset();
            return;
        }
        if constexpr (CreatesStored<Base>) {
            ReadSelfNamed(stored, value);
        } else {
            const Json* fields = nullptr;
            const TypeInfo* type = ReadStoredClass(stored, typeid(Base), fields);
            if (type == nullptr) return;
            std::unique_ptr<Base> created = type->CreateAs<Base>();
            if (created == nullptr) {
                return Fail("\"" + type->qualifiedName() + "\" was not created");
            }
            if (fields != nullptr) {
                const PathToken token(*this, "fields");
                ReadFields(*fields, *created);
            }
            if (!m_failed) value = std::move(created);
        }
    } else if constexpr (StoredFields<T>) {
        if (ExpectObject(stored)) ReadFields(stored, value);
    } else {
        static_assert(detail::kAlwaysFalse<T>, "not a type a stored field can have");
    }
}

// ---- Writing ----------------------------------------------------------------------------------

template <class T>
void FieldVisitor::Write(const T& value, Json& out) {
    if (!WithinDepth()) return;
    if constexpr (detail::kIsLeaf<T>) {
        WriteLeaf(value, out);
    } else if constexpr (std::is_enum_v<T>) {
        Write(static_cast<std::underlying_type_t<T>>(value), out);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        out = static_cast<std::int64_t>(value);
    } else if constexpr (std::is_integral_v<T>) {
        out = static_cast<std::uint64_t>(value);
    } else if constexpr (detail::IsRef<T>) {
        out = WriteReference(value.Get());
    } else if constexpr (detail::IsVectorOf<T>::value) {
        out = Json::array();
        std::size_t index = 0;
        for (const auto& element : value) {
            if (m_failed) return;
            const PathToken token(*this, index++);
            Json written;
            Write(static_cast<const typename T::value_type&>(element), written);
            out.push_back(std::move(written));
        }
    } else if constexpr (detail::IsStringDictionary<T>::value) {
        // Keys are unique already: each entry is added in place, into room made beforehand.
        out = Json::object();
        auto& entries = out.get_ref<Json::object_t&>();
        entries.reserve(value.size());
        for (const auto& [key, element] : value) {
            if (m_failed) return;
            const PathToken token(*this, key);
            entries.emplace_back(key, Json());
            Write(element, entries.back().second);
        }
    } else if constexpr (detail::IsOptional<T>::value) {
        if (value.has_value()) {
            Write(*value, out);
        } else {
            out = nullptr;
        }
    } else if constexpr (detail::IsUniquePtr<T>::value) {
        using Base = typename T::element_type;
        static_assert(std::is_polymorphic_v<Base> && StoredFields<Base>,
                      "a stored polymorphic value has a virtual VisitFields");
        if (value == nullptr) {
            out = nullptr;
        } else if constexpr (CreatesStored<Base>) {
            WriteFields(*value, out);  // its fields tell its class
        } else {
            const TypeInfo* type = StoredClassOf(typeid(*value));
            if (type == nullptr) return;
            out = Json::object();
            out["type"] = type->qualifiedName();
            const PathToken token(*this, "fields");
            Json fields;
            WriteFields(*value, fields);
            if (!fields.empty()) out["fields"] = std::move(fields);
        }
    } else if constexpr (StoredFields<T>) {
        WriteFields(value, out);
    } else {
        static_assert(detail::kAlwaysFalse<T>, "not a type a stored field can have");
    }
}

// ---- Copying ----------------------------------------------------------------------------------

template <class T>
void FieldVisitor::Copy(const T& from, T& to) {
    if constexpr (detail::kCopiedWhole<T>) {
        to = from;
    } else if constexpr (std::is_same_v<T, Value>) {
        CopyLeaf(from, to);
    } else if constexpr (detail::IsRef<T>) {
        using Target = typename detail::RefTarget<T>::type;
        const Object* target = from.Get();
        if (target == nullptr) {
            to.Reset();
        } else if (auto* typed = dynamic_cast<Target*>(CopyReference(target))) {
            to = T(typed);
        } else {
            GiveUpCopy();
        }
    } else if constexpr (detail::IsVectorOf<T>::value) {
        using Element = typename T::value_type;
        if constexpr (detail::kCopiedWhole<Element>) {
            if (!from.empty() && !CopyDepth(*this).within) return;  // where its elements lie
            to = from;
        } else {
            T list;
            list.reserve(from.size());
            for (const auto& element : from) {
                if (m_failed) return;
                const CopyDepth depth(*this);
                if (!depth.within) return;
                Element copied{};
                Copy(static_cast<const Element&>(element), copied);
                list.push_back(std::move(copied));
            }
            if (!m_failed) to = std::move(list);
        }
    } else if constexpr (detail::IsStringDictionary<T>::value) {
        T dictionary;
        for (const auto& [key, element] : from) {
            if (m_failed) return;
            const CopyDepth depth(*this);
            if (!depth.within) return;
            typename T::mapped_type copied{};
            Copy(element, copied);
            dictionary.TryAdd(key, std::move(copied));
        }
        if (!m_failed) to = std::move(dictionary);
    } else if constexpr (detail::IsOptional<T>::value) {
        if (!from.has_value()) {
            to.reset();
            return;
        }
        typename T::value_type copied{};
        Copy(*from, copied);
        if (!m_failed) to = std::move(copied);
    } else if constexpr (detail::IsUniquePtr<T>::value) {
        using Base = typename T::element_type;
        if (from == nullptr) {
            to.reset();
            return;
        }
        if constexpr (CreatesStored<Base>) {
            // Such a value may visit fields it makes up while it is stored (the numbers that tell
            // its class), which a copy field by field cannot point at: it is copied through its
            // stored form.
            GiveUpCopy();
        } else {
            const TypeInfo* type = CopiedClass(typeid(*from), typeid(Base));
            if (type == nullptr) return;
            std::unique_ptr<Base> created = type->CreateAs<Base>();
            if (created == nullptr) return GiveUpCopy();
            const CopyDepth depth(*this);  // "fields"
            if (!depth.within) return;
            CopyFields(*from, *created, /*always=*/false);
            if (!m_failed) to = std::move(created);
        }
    } else if constexpr (StoredFields<T>) {
        CopyFields(from, to, /*always=*/true);
    } else {
        static_assert(detail::kAlwaysFalse<T>, "not a type a stored field can have");
    }
}

}  // namespace engine
