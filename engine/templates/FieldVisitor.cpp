/*
 * Moves field values between C++ objects and ordered JSON, or straight from one object to another.
 * Reading works on a frame that marks the fields asked for, so that EndReading can warn about the
 * rest; writing gathers names and values and moves them out together. Copying notes the addresses
 * of the original's fields, hands them out again in the same order, and gives up when name, type
 * or order does not fit. The path serves messages and the depth limit, and the first failure sets
 * a flag that silences later ones and keeps half-read values from being assigned.
 */
#include "engine/templates/FieldVisitor.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/templates/detail/FieldCopy.h"
#include "engine/templates/detail/StoredReferences.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// One piece of a JSON pointer: "~" and "/" are escaped as the pointer syntax asks.
void AppendPointerPiece(std::string& pointer, std::string_view piece) {
    pointer.push_back('/');
    for (char c : piece) {
        // Each character is looked at once, so an escape just written is not escaped again: the
        // piece a/b~c becomes /a~1b~0c.
        if (c == '~') {
            pointer.append("~0");
        } else if (c == '/') {
            pointer.append("~1");
        } else {
            pointer.push_back(c);
        }
    }
}

// Numbers that JSON cannot write are stored as these texts.
constexpr std::string_view kNotANumber = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kMinusInfinity = "-Infinity";

// The JSON library would write NaN and the infinities as null and lose them. As text they survive,
// and the double overload of ReadLeaf turns them back.
Json NumberJson(double value) {
    if (std::isnan(value)) return std::string(kNotANumber);
    if (std::isinf(value)) return std::string(value > 0 ? kInfinity : kMinusInfinity);
    return value;
}

// Tries the enum's values in order, so they have to be contiguous from 0 up to Object; a type
// placed after Object is not found by name.
std::optional<ValueType> ValueTypeNamed(std::string_view name) {
    // A plain pointer (ValueType::Pointer) is never stored, so never read either.
    for (int i = 0; i <= static_cast<int>(ValueType::Object); ++i) {
        const auto type = static_cast<ValueType>(i);
        if (ValueTypeName(type) == name) return type;
    }
    return std::nullopt;
}

// Calls `f` with std::in_place_type<T> for the C++ type that a Value of `type` holds; nothing for
// none.
template <class F>
void WithHeldType(ValueType type, F&& f) {
    // The tag carries the type alone, so f can be called before any T exists. Reading and writing
    // of a Value both choose their type here; a new value type needs a case, or it is silently
    // passed over.
    switch (type) {
        case ValueType::None: break;
        case ValueType::Bool: f(std::in_place_type<bool>); break;
        case ValueType::Int8: f(std::in_place_type<std::int8_t>); break;
        case ValueType::UInt8: f(std::in_place_type<std::uint8_t>); break;
        case ValueType::Int16: f(std::in_place_type<std::int16_t>); break;
        case ValueType::UInt16: f(std::in_place_type<std::uint16_t>); break;
        case ValueType::Int32: f(std::in_place_type<std::int32_t>); break;
        case ValueType::UInt32: f(std::in_place_type<std::uint32_t>); break;
        case ValueType::Int64: f(std::in_place_type<std::int64_t>); break;
        case ValueType::UInt64: f(std::in_place_type<std::uint64_t>); break;
        case ValueType::Float: f(std::in_place_type<float>); break;
        case ValueType::Double: f(std::in_place_type<double>); break;
        case ValueType::String: f(std::in_place_type<std::string>); break;
        case ValueType::Vector2: f(std::in_place_type<Vector2>); break;
        case ValueType::Vector3: f(std::in_place_type<Vector3>); break;
        case ValueType::Vector4: f(std::in_place_type<Vector4>); break;
        case ValueType::Color: f(std::in_place_type<Color>); break;
        case ValueType::List: f(std::in_place_type<Value::List>); break;
        case ValueType::Int32List: f(std::in_place_type<std::vector<std::int32_t>>); break;
        case ValueType::Int64List: f(std::in_place_type<std::vector<std::int64_t>>); break;
        case ValueType::StringList: f(std::in_place_type<std::vector<std::string>>); break;
        case ValueType::Object: f(std::in_place_type<Ref<Object>>); break;
        case ValueType::Pointer: break;  // never stored
    }
}

// A class that is not registered still gets a readable name in messages, from its C++ type.
std::string ClassName(const std::type_info& type) {
    if (const TypeInfo* registered = TypeInfo::Of(type)) return registered->qualifiedName();
    return detail::DemangledName(type.name());
}

}  // namespace

FieldVisitor::FieldVisitor(bool reading, std::string_view source, std::string basePath,
                           detail::StoredReferences& references)
    : m_reading(reading),
      m_source(source),
      m_basePath(std::move(basePath)),
      m_references(&references) {}

// With m_copy set, Fail and Warn raise giveUp instead of logging.
FieldVisitor::FieldVisitor(detail::FieldCopy& copy, bool reading)
    : m_reading(reading), m_copy(&copy) {}

// Built only when a message needs it: base "/a" with the pieces x and y/z gives /a/x/y~1z.
std::string FieldVisitor::PathText() const {
    std::string pointer = m_basePath;
    for (const std::string& piece : m_path) AppendPointerPiece(pointer, piece);
    return pointer;
}

void FieldVisitor::Fail(std::string_view message) {
    // Only the first failure is reported, since later ones may just follow from it. The flag stays
    // set, and readers test it before they assign a result.
    if (m_failed) return;
    m_failed = true;
    if (m_copy != nullptr) {
        m_copy->giveUp = true;  // the copy through stored data logs it
        return;
    }
    std::string line(m_source);
    line.append(": ").append(PathText()).append(": ").append(message);
    Log::Error(line);
}

// Leaves m_failed alone, so reading goes on and further warnings can follow. During a copy,
// however, a warning ends the attempt just as a failure does.
void FieldVisitor::Warn(std::string_view message) const {
    if (m_copy != nullptr) {
        m_copy->giveUp = true;  // the copy through stored data logs it
        return;
    }
    std::string line(m_source);
    line.append(": ").append(PathText()).append(": ").append(message);
    Log::Warning(line);
}

// ---- Frames -----------------------------------------------------------------------------------

FieldVisitor::Frame FieldVisitor::BeginReading(const Json& stored) {
    Frame saved = std::move(m_frame);
    // The new frame only points at the stored object, which has to outlive it. Seen holds one
    // false per stored field, by position. The outer frame is returned so that the caller can give
    // it back to EndReading, which lets frames nest without a separate stack.
    m_frame = Frame{&stored, nullptr, std::vector<bool>(stored.size(), false)};
    return saved;
}

void FieldVisitor::EndReading(Frame saved) {
    // After a failure some fields may never have been asked for, and warnings about them would
    // mislead. The outer frame is restored in either case.
    if (!m_failed && m_frame.reading != nullptr) {
        std::size_t index = 0;
        for (auto it = m_frame.reading->begin(); it != m_frame.reading->end(); ++it, ++index) {
            if (m_frame.seen[index]) continue;
            const PathToken token(*this, it.key());
            Warn("no stored field of this name; ignored");
        }
    }
    m_frame = std::move(saved);
}

// Finds a field by linear search and marks it as seen by its position, even if its value later
// proves unreadable. An absent field gives null without a message, so the caller decides what
// absence means.
const Json* FieldVisitor::FindStored(std::string_view name) {
    if (m_frame.reading == nullptr) return nullptr;
    std::size_t index = 0;
    for (auto it = m_frame.reading->begin(); it != m_frame.reading->end(); ++it, ++index) {
        if (it.key() == name) {
            m_frame.seen[index] = true;
            return &it.value();
        }
    }
    return nullptr;
}

void FieldVisitor::StoreWritten(std::string_view name, Json value) {
    if (m_failed || m_frame.writing == nullptr) return;
    // A repeated name keeps the place of its first writing, so the output follows the order in
    // which names first came.
    for (auto& [written, stored] : m_frame.written) {
        if (written == name) {
            stored = std::move(value);  // named twice: the last value counts
            return;
        }
    }
    m_frame.written.emplace_back(std::string(name), std::move(value));
}

void FieldVisitor::MoveWrittenInto(Json& out) {
    // Appends to the vector beneath the ordered object, which skips the search for an equal key.
    // Keys stay unique because StoreWritten has merged repeats, as long as out holds none of these
    // names yet. It has to be an object already, or get_ref throws.
    auto& fields = out.get_ref<Json::object_t&>();
    fields.reserve(fields.size() + m_frame.written.size());
    for (auto& [name, value] : m_frame.written)
        fields.emplace_back(std::move(name), std::move(value));
    m_frame.written.clear();
}

// The length of the path serves as the nesting depth and so bounds the recursion. Exactly
// kMaxStoredDepth pieces still pass; one more fails.
bool FieldVisitor::WithinDepth() {
    if (m_path.size() <= kMaxStoredDepth) return true;
    Fail("stored values nested deeper than " + std::to_string(kMaxStoredDepth) + " levels");
    return false;
}

// ---- Reading leaves ---------------------------------------------------------------------------

bool FieldVisitor::ExpectArray(const Json& stored) {
    if (stored.is_array()) return true;
    Fail("expected array");
    return false;
}

bool FieldVisitor::ExpectObject(const Json& stored) {
    if (stored.is_object()) return true;
    Fail("expected object");
    return false;
}

void FieldVisitor::ReadLeaf(const Json& stored, bool& value) {
    // Nothing is converted: 1 or "true" is refused and value keeps what it had.
    if (!stored.is_boolean()) return Fail("expected bool");
    value = stored.get<bool>();
}

void FieldVisitor::ReadLeaf(const Json& stored, double& value) {
    // Integers count as numbers, so a stored 3 reads as 3.0. Of strings only the three exact texts
    // pass; "1.5" or "nan" fails.
    if (stored.is_number()) {
        value = stored.get<double>();
    } else if (stored.is_string() && stored.get_ref<const std::string&>() == kNotANumber) {
        value = std::nan("");
    } else if (stored.is_string() && stored.get_ref<const std::string&>() == kInfinity) {
        value = std::numeric_limits<double>::infinity();
    } else if (stored.is_string() && stored.get_ref<const std::string&>() == kMinusInfinity) {
        value = -std::numeric_limits<double>::infinity();
    } else {
        Fail("expected number");
    }
}

void FieldVisitor::ReadLeaf(const Json& stored, float& value) {
    double wide = 0.0;
    ReadLeaf(stored, wide);
    if (m_failed) return;
    // Tested while still a double, because narrowing comes too late to tell: 1e39 is finite here
    // but above the largest float, about 3.4e38. Infinities and NaN are let through, as they were
    // stored on purpose by name.
    if (std::isfinite(wide) && std::fabs(wide) > std::numeric_limits<float>::max()) {
        return Fail("expected number within the range of a float");
    }
    value = static_cast<float>(wide);
}

void FieldVisitor::ReadLeaf(const Json& stored, std::string& value) {
    if (!stored.is_string()) return Fail("expected string");
    value = stored.get_ref<const std::string&>();
}

bool FieldVisitor::ReadFloats(const Json& stored, float* values, std::size_t count) {
    // The length has to match exactly. Reading stops at the first bad element, whose index is then
    // in the path, and values may be partly filled; callers therefore assign their target only on
    // true.
    if (!stored.is_array() || stored.size() != count) {
        Fail("expected array of " + std::to_string(count) + " numbers");
        return false;
    }
    for (std::size_t i = 0; i < count && !m_failed; ++i) {
        const PathToken token(*this, i);
        ReadLeaf(stored[i], values[i]);
    }
    return !m_failed;
}

void FieldVisitor::ReadLeaf(const Json& stored, Vector2& value) {
    float v[2];
    if (ReadFloats(stored, v, 2)) value = {v[0], v[1]};
}

void FieldVisitor::ReadLeaf(const Json& stored, Vector3& value) {
    float v[3];
    if (ReadFloats(stored, v, 3)) value = {v[0], v[1], v[2]};
}

void FieldVisitor::ReadLeaf(const Json& stored, Vector4& value) {
    float v[4];
    if (ReadFloats(stored, v, 4)) value = {v[0], v[1], v[2], v[3]};
}

void FieldVisitor::ReadLeaf(const Json& stored, Color& value) {
    float v[4];
    if (ReadFloats(stored, v, 4)) value = {v[0], v[1], v[2], v[3]};
}

void FieldVisitor::ReadLeaf(const Json& stored, Quaternion& value) {
    float v[4];
    if (ReadFloats(stored, v, 4)) value = {v[0], v[1], v[2], v[3]};
}

bool FieldVisitor::ReadSigned(const Json& stored, std::int64_t& value, std::int64_t min,
                              std::int64_t max) {
    // The parser gives non-negative integers the unsigned kind, and is_number_integer is true of
    // both kinds, so this test comes first: 2^63 read as signed would turn negative. For the range
    // -128 to 127, 200 fails here and -5 passes in the second branch. Even 3.0 is refused, being a
    // floating-point number. The range has to include 0, since min is not compared here.
    if (stored.is_number_unsigned()) {
        const auto raw = stored.get<std::uint64_t>();
        if (raw <= static_cast<std::uint64_t>(max)) {
            value = static_cast<std::int64_t>(raw);
            return true;
        }
    } else if (stored.is_number_integer()) {
        const auto raw = stored.get<std::int64_t>();
        if (raw >= min && raw <= max) {
            value = raw;
            return true;
        }
    }
    Fail("expected integer from " + std::to_string(min) + " to " + std::to_string(max));
    return false;
}

bool FieldVisitor::ReadUnsigned(const Json& stored, std::uint64_t& value, std::uint64_t max) {
    // Written from a signed C++ integer, a JSON number of the same value has the signed kind.
    if (stored.is_number_unsigned() ||
        (stored.is_number_integer() && stored.get<std::int64_t>() >= 0)) {
        // The sign was tested before this conversion: -1 would otherwise become 2^64 - 1 and pass
        // the largest max.
        const auto raw = stored.get<std::uint64_t>();
        if (raw <= max) {
            value = raw;
            return true;
        }
    }
    Fail("expected integer from 0 to " + std::to_string(max));
    return false;
}

void FieldVisitor::ReadLeaf(const Json& stored, Value& value) {
    if (stored.is_null()) {
        value = Value();
        return;
    }
    const Json* typeName = nullptr;
    const Json* held = nullptr;
    if (stored.is_object()) {
        // The two keys may come in either order. Any other key clears typeName, so the one check
        // after the loop refuses a missing tag and a surplus key alike.
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it.key() == "type") {
                typeName = &it.value();
            } else if (it.key() == "value") {
                held = &it.value();
            } else {
                typeName = nullptr;
                break;
            }
        }
    }
    if (typeName == nullptr || !typeName->is_string()) {
        return Fail("expected null or a tagged value {\"type\": ..., \"value\": ...}");
    }
    const std::optional<ValueType> type = ValueTypeNamed(typeName->get_ref<const std::string&>());
    if (!type) {
        const PathToken token(*this, "type");
        return Fail("unknown value type \"" + typeName->get<std::string>() + "\"");
    }
    // A None tag needs no "value"; one that stands beside it is ignored.
    if (*type == ValueType::None) {
        value = Value();
        return;
    }
    if (held == nullptr) return Fail("the tagged value has no \"value\"");
    const PathToken token(*this, "value");
    // Reads into a fresh T and assigns only on success, so a failure inside a list or vector
    // leaves the old value whole.
    auto take = [&]<class T>(std::in_place_type_t<T>) {
        T read{};
        Read(*held, read);
        if (!m_failed) value = Value(std::move(read));
    };
    WithHeldType(*type, take);
}

// ---- References and polymorphic values --------------------------------------------------------

Object* FieldVisitor::ReadReference(const Json& stored) {
    // Null is settled here, so the reference table is asked only about references that name
    // something.
    if (stored.is_null()) return nullptr;
    return m_references->Read(*this, stored);
}

void FieldVisitor::FailWrongReference(const std::type_info& wanted, const Object& found) {
    const TypeInfo* foundType = found.GetType();
    Fail("expected a reference to " + ClassName(wanted) + ", got " +
         (foundType != nullptr ? foundType->qualifiedName() : found.TypeName()));
}

// Checks the shape of a polymorphic value and whether its class is registered, derives from base
// and can be created. A null result means a failure was reported. Fields may be null on success,
// when the stored object has none, and may be set on failure, so the returned type has to be
// tested first.
const TypeInfo* FieldVisitor::ReadStoredClass(const Json& stored, const std::type_info& base,
                                              const Json*& fields) {
    fields = nullptr;
    const Json* typeName = nullptr;
    bool wellFormed = stored.is_object();
    if (wellFormed) {
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it.key() == "type" && it.value().is_string()) {
                typeName = &it.value();
            } else if (it.key() == "fields" && it.value().is_object()) {
                fields = &it.value();
            } else {
                // A known key whose value has the wrong kind ends here too, for example a "fields"
                // that is an array.
                wellFormed = false;
            }
        }
    }
    if (!wellFormed || typeName == nullptr) {
        Fail("expected null or {\"type\": class name, \"fields\": {...}}");
        return nullptr;
    }
    // The remaining failures concern the class name, so the path is made to point at it.
    const PathToken token(*this, "type");
    const std::string& name = typeName->get_ref<const std::string&>();
    const TypeInfo* type = TypeInfo::Find(name);
    const TypeInfo* baseType = TypeInfo::Of(base);
    if (type == nullptr) {
        Fail("unknown class \"" + name + "\"");
    } else if (baseType == nullptr || !type->Is(*baseType)) {
        // A base that is not registered is refused here as well, since no relation to it can be
        // shown.
        Fail("\"" + name + "\" is not a " + ClassName(base));
    } else if (!type->CanCreate()) {
        Fail("\"" + name + "\" cannot be created by name");
    } else {
        return type;
    }
    return nullptr;
}

// ---- Writing ----------------------------------------------------------------------------------

void FieldVisitor::WriteLeaf(float value, Json& out) {
    if (!std::isfinite(value)) {
        out = NumberJson(static_cast<double>(value));
        return;
    }
    // The shortest text that reads back as the same float, so that 0.1f is stored as 0.1.
    char text[32];
    // Widened directly, 0.1f would be stored as 0.10000000149011612. The text is "0.1", which
    // parses to the double nearest 0.1.
    const auto written = std::to_chars(text, text + sizeof text, value);
    // Starts as the widened value, which from_chars leaves in place if it cannot parse.
    double shortest = value;
    std::from_chars(text, written.ptr, shortest);
    out = shortest;
}

void FieldVisitor::WriteLeaf(double value, Json& out) {
    out = NumberJson(value);
}

// Components go through the float writer one by one, so a NaN among them becomes text while the
// others stay short decimals.
void FieldVisitor::WriteFloats(const float* values, std::size_t count, Json& out) {
    out = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        Json element;
        WriteLeaf(values[i], element);
        out.push_back(std::move(element));
    }
}

void FieldVisitor::WriteLeaf(const Vector2& value, Json& out) {
    // Copied by name into an array, so nothing depends on the struct's layout. The order has to be
    // the one in which the matching ReadLeaf assigns them; the same holds for the overloads below.
    const float v[] = {value.x, value.y};
    WriteFloats(v, 2, out);
}

void FieldVisitor::WriteLeaf(const Vector3& value, Json& out) {
    const float v[] = {value.x, value.y, value.z};
    WriteFloats(v, 3, out);
}

void FieldVisitor::WriteLeaf(const Vector4& value, Json& out) {
    const float v[] = {value.x, value.y, value.z, value.w};
    WriteFloats(v, 4, out);
}

void FieldVisitor::WriteLeaf(const Color& value, Json& out) {
    const float v[] = {value.r, value.g, value.b, value.a};
    WriteFloats(v, 4, out);
}

void FieldVisitor::WriteLeaf(const Quaternion& value, Json& out) {
    const float v[] = {value.x, value.y, value.z, value.w};
    WriteFloats(v, 4, out);
}

void FieldVisitor::WriteLeaf(const Value& value, Json& out) {
    // An address means nothing once stored, so a plain pointer is written as null and reads back
    // as none.
    if (value.isNone() || value.Is<PlainPointer>()) {
        out = nullptr;
        return;
    }
    out = Json::object();
    out["type"] = std::string(value.typeName());
    const PathToken token(*this, "value");
    // This reference points into out, whose entries lie in a vector: adding another key while it
    // is in use could move them. That is why "type" is written first.
    Json& held = out["value"];
    // TryGet needs no null check, because WithHeldType picks T from the value's own type.
    auto put = [&]<class T>(std::in_place_type_t<T>) { Write(*value.TryGet<T>(), held); };
    WithHeldType(value.type(), put);
}

Json FieldVisitor::WriteReference(const Object* target) {
    if (target == nullptr) return nullptr;
    return m_references->Write(*this, target);
}

// Refuses while writing what ReadStoredClass could not find by name later. The caller gets null
// after the failure.
const TypeInfo* FieldVisitor::StoredClassOf(const std::type_info& type) {
    const TypeInfo* registered = TypeInfo::Of(type);
    if (registered == nullptr) {
        Fail("the class " + detail::DemangledName(type.name()) +
             " is not registered, so its values cannot be stored");
    }
    return registered;
}

// ---- Copying ----------------------------------------------------------------------------------

void FieldVisitor::GiveUpCopy() {
    // m_failed stops this visitor, while giveUp lies in the FieldCopy it was given, where the code
    // that runs the copy can see it. Nothing is logged.
    m_failed = true;
    m_copy->giveUp = true;
}

bool FieldVisitor::EnterCopied() {
    // The count goes up even when the limit is passed, so each call has to be matched by
    // LeaveCopied whatever it returned. The limit is the same as in WithinDepth.
    if (++m_copy->depth <= kMaxStoredDepth) return true;
    GiveUpCopy();
    return false;
}

void FieldVisitor::LeaveCopied() {
    --m_copy->depth;
}

void FieldVisitor::CopyLeaf(const Value& from, Value& to) {
    // The same result as a trip through stored data, where both are written as null.
    if (from.isNone() || from.Is<PlainPointer>()) {
        to = Value();
        return;
    }
    // Stored, a value's held value lies one piece deeper ("value"), and the elements of a held
    // list one more.
    const CopyDepth held(*this);
    if (!held.within) return;
    const bool typedList = from.Is<std::vector<std::int32_t>>() ||
                           from.Is<std::vector<std::int64_t>>() ||
                           from.Is<std::vector<std::string>>();
    // This temporary enters one more level and leaves it at once, only to test the limit: the
    // elements of a typed list need no recursion of their own.
    if (typedList && !CopyDepth(*this).within) return;
    if (const Ref<Object>* ref = from.TryGet<Ref<Object>>()) {
        // A Ref whose target has gone becomes a Value with a null Ref, not an empty Value, so the
        // type of what it holds is kept.
        const Object* target = ref->Get();
        to = Value(Ref<Object>(target != nullptr ? CopyReference(target) : nullptr));
    } else if (const Value::List* list = from.TryGet<Value::List>()) {
        // Built aside and assigned only when no element failed, so a copy that gives up does not
        // leave a partial list behind.
        Value::List copied(list->size());
        for (std::size_t i = 0; i < list->size() && !m_failed; ++i) {
            const CopyDepth element(*this);
            if (element.within) CopyLeaf((*list)[i], copied[i]);
        }
        if (!m_failed) to = Value(std::move(copied));
    } else {
        // The remaining types hold no references to remap, so a plain copy is complete.
        to = from;
    }
}

Object* FieldVisitor::CopyReference(const Object* target) {
    return m_copy->Remap(target);
}

// Puts a live object's class through the same tests as ReadStoredClass, so the direct copy accepts
// no class that stored data would refuse.
const TypeInfo* FieldVisitor::CopiedClass(const std::type_info& type, const std::type_info& base) {
    const TypeInfo* registered = TypeInfo::Of(type);
    const TypeInfo* baseType = TypeInfo::Of(base);
    if (registered == nullptr || baseType == nullptr || !registered->Is(*baseType) ||
        !registered->CanCreate()) {
        GiveUpCopy();
        return nullptr;
    }
    return registered;
}

// Notes where the original keeps a field, not its value, so the field has to stay in place until
// TakeCopied has handed out its address.
void FieldVisitor::NoteCopied(std::string_view name, const void* from, const std::type_info& type) {
    detail::FieldCopy& copy = *m_copy;
    // A name noted twice in one value is stored once, the later value winning: a copy field by
    // field would hand over both, so it gives up.
    for (std::size_t i = m_copyFrame; i < copy.used; ++i) {
        if (copy.noted[i].name == name) return GiveUpCopy();
    }
    // Entries from used onwards are left over from earlier frames and are overwritten, which lets
    // their name strings reuse their storage. The vector grows only when none is left, and the
    // reference is taken after that because growth may move the entries.
    if (copy.used == copy.noted.size()) copy.noted.emplace_back();
    detail::FieldCopy::Noted& noted = copy.noted[copy.used++];
    noted.name.assign(name);
    noted.from = from;
    // type_info objects last as long as the program, so the address can be kept.
    noted.type = &type;
}

// Hands out the next noted address if name and type both match, and moves on only then. Null means
// the copy has given up; otherwise the pointer may be cast to the type asked for, since that was
// compared.
const void* FieldVisitor::TakeCopied(std::string_view name, const std::type_info& type) {
    // The copy visits its fields as the original did, in the same order; anything else is read
    // by name in stored data, with its warnings, so the copy gives up.
    if (m_copyNext == m_copyEnd) {
        GiveUpCopy();
        return nullptr;
    }
    const detail::FieldCopy::Noted& noted = m_copy->noted[m_copyNext];
    if (noted.name != name || *noted.type != type) {
        GiveUpCopy();
        return nullptr;
    }
    ++m_copyNext;
    return noted.from;
}

std::size_t FieldVisitor::BeginNoting() {
    // A frame is the stretch of noted entries from here on, named by its start. With 3 entries
    // already noted, a nested value's frame starts at 3, and NoteCopied looks for repeated names
    // only from there.
    m_copyFrame = m_copy->used;
    return m_copyFrame;
}

bool FieldVisitor::IsEmptyFrame(std::size_t frame) const {
    return m_copy->used == frame;
}

void FieldVisitor::EndFrame(std::size_t frame) {
    // Lowering the count drops the frame's entries but leaves them in the vector for reuse.
    m_copy->used = frame;
}

void FieldVisitor::BeginTaking(std::size_t frame) {
    m_copyFrame = frame;
    m_copyNext = frame;
    // The end is fixed now, so entries that nested values note later are not taken for fields of
    // this one. Positions are kept, not pointers, because the vector may grow meanwhile.
    m_copyEnd = m_copy->used;
}

bool FieldVisitor::EndTaking() {
    // Fields noted but never asked for make this false: with three noted and two taken, one is
    // left over. The frame is dropped either way, and giveUp is not set here, so the caller has to
    // act on the answer.
    const bool all = !m_failed && m_copyNext == m_copyEnd;
    m_copy->used = m_copyFrame;
    return all;
}

}  // namespace engine
