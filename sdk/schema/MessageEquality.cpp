/*
 * Compares and hashes messages through protobuf reflection, so one pair of functions serves every
 * message type. Equals and Hash walk the descriptor's fields, hand maps to their own helpers, and
 * pass other values as a Slot to ValueEquals and ValueHash, which call back into Equals and Hash
 * for nested messages. Unknown fields are taken in last, in an order both sides share. The two
 * walks must change together: if Equals came to accept a difference that Hash still mixes in,
 * unordered containers would miss entries they hold.
 */
#include "sdk/schema/MessageEquality.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/unknown_field_set.h>

namespace sdk::schema {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using google::protobuf::UnknownField;
using google::protobuf::UnknownFieldSet;

// Where a field's value lives: the singular field itself (index < 0) or one repeated element.
struct Slot {
    // Both members are references, so a Slot must not outlive the message it points into; here
    // each one is built for a single call.
    const Message& message;
    const FieldDescriptor& field;
    int index;
};

// Reflection may hand back the message's own string or fill `scratch`, so the view is good only
// while both are alive and unchanged. Callers that keep the text must copy it.
std::string_view StringAt(const Slot& slot, std::string& scratch) {
    const Reflection& reflection = *slot.message.GetReflection();
    if (slot.index < 0) return reflection.GetStringReference(slot.message, &slot.field, &scratch);
    return reflection.GetRepeatedStringReference(slot.message, &slot.field, slot.index, &scratch);
}

const Message& MessageAt(const Slot& slot) {
    const Reflection& reflection = *slot.message.GetReflection();
    if (slot.index < 0) return reflection.GetMessage(slot.message, &slot.field);
    return reflection.GetRepeatedMessage(slot.message, &slot.field, slot.index);
}

// Every non-message value as a 64-bit pattern: integers widened, floating point by its bits.
std::uint64_t BitsAt(const Slot& slot) {
    const Reflection& r = *slot.message.GetReflection();
    const Message& m = slot.message;
    const FieldDescriptor* f = &slot.field;
    const bool one = slot.index < 0;
    const int i = slot.index;
    switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            // The cast extends the sign, so an int32 of -1 becomes 64 one bits. Both sides of a
            // comparison widen the same way, which keeps distinct values distinct.
            return static_cast<std::uint64_t>(one ? r.GetInt32(m, f) : r.GetRepeatedInt32(m, f, i));
        case FieldDescriptor::CPPTYPE_INT64:
            return static_cast<std::uint64_t>(one ? r.GetInt64(m, f) : r.GetRepeatedInt64(m, f, i));
        case FieldDescriptor::CPPTYPE_UINT32:
            return one ? r.GetUInt32(m, f) : r.GetRepeatedUInt32(m, f, i);
        case FieldDescriptor::CPPTYPE_UINT64:
            return one ? r.GetUInt64(m, f) : r.GetRepeatedUInt64(m, f, i);
        case FieldDescriptor::CPPTYPE_DOUBLE:
            return std::bit_cast<std::uint64_t>(one ? r.GetDouble(m, f)
                                                    : r.GetRepeatedDouble(m, f, i));
        case FieldDescriptor::CPPTYPE_FLOAT:
            // Compared as raw bits rather than with ==, which would call 0.0 and -0.0 equal and a
            // NaN unequal to itself.
            return std::bit_cast<std::uint32_t>(one ? r.GetFloat(m, f)
                                                    : r.GetRepeatedFloat(m, f, i));
        case FieldDescriptor::CPPTYPE_BOOL:
            return one ? r.GetBool(m, f) : r.GetRepeatedBool(m, f, i);
        case FieldDescriptor::CPPTYPE_ENUM:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(
                one ? r.GetEnumValue(m, f) : r.GetRepeatedEnumValue(m, f, i)));
        case FieldDescriptor::CPPTYPE_STRING:
        // These kinds have no bit pattern; ValueEquals and ValueHash deal with them before coming
        // here, and KeyText does so for strings.
        case FieldDescriptor::CPPTYPE_MESSAGE: break;
    }
    return 0;
}

// Both slots must name the same field, since only the type of `a` is looked at to choose the
// comparison.
bool ValueEquals(const Slot& a, const Slot& b) {
    switch (a.field.cpp_type()) {
        case FieldDescriptor::CPPTYPE_STRING: {
            std::string scratchA, scratchB;
            return StringAt(a, scratchA) == StringAt(b, scratchB);
        }
        case FieldDescriptor::CPPTYPE_MESSAGE: return Equals(MessageAt(a), MessageAt(b));
        default: return BitsAt(a) == BitsAt(b);
    }
}

// Seed and value are not interchangeable, so folding a list through repeated calls makes the order
// of its elements count.
std::size_t Mix(std::size_t seed, std::uint64_t value) {
    // splitmix64's finaliser: cheap, and spreads small integers over the whole word.
    std::uint64_t x = value + 0x9E3779B97F4A7C15ULL + (static_cast<std::uint64_t>(seed) << 6) +
                      (static_cast<std::uint64_t>(seed) >> 2);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>(x ^ (x >> 31));
}

std::size_t ValueHash(const Slot& slot) {
    switch (slot.field.cpp_type()) {
        case FieldDescriptor::CPPTYPE_STRING: {
            std::string scratch;
            // Hashes the characters, not the storage, so it makes no difference whether the text
            // came from the message or from the scratch string.
            return std::hash<std::string_view>{}(StringAt(slot, scratch));
        }
        case FieldDescriptor::CPPTYPE_MESSAGE: return Hash(MessageAt(slot));
        default: return Mix(0, BitsAt(slot));
    }
}

// A map key as text, to find the entry with the same key on the other side. Keys of one map are
// all of one type, so the text of an integer cannot meet the text of a string.
std::string KeyText(const Message& entry) {
    // The entry must be a map entry message, because only those have a key descriptor.
    const FieldDescriptor& key = *entry.GetDescriptor()->map_key();
    const Slot slot{entry, key, -1};
    if (key.cpp_type() == FieldDescriptor::CPPTYPE_STRING) {
        std::string scratch;
        return std::string(StringAt(slot, scratch));
    }
    // The text is that of the widened bits, not of the signed number: key -1 gives
    // "18446744073709551615" and a true key gives "1". It serves for matching only, not for
    // display.
    return std::to_string(BitsAt(slot));
}

bool MapEquals(const Message& a, const Message& b, const FieldDescriptor& field) {
    const Reflection& ra = *a.GetReflection();
    const Reflection& rb = *b.GetReflection();
    const int size = ra.FieldSize(a, &field);
    // With equal sizes and the distinct keys of a map, finding each key of `a` in `b` leaves no
    // key of `b` unmatched, so no second pass the other way is needed.
    if (size != rb.FieldSize(b, &field)) return false;
    // Indexing one side by key makes the expected cost linear, where searching `b` afresh for each
    // entry would be quadratic.
    std::unordered_map<std::string, int> indexOfKey;
    for (int i = 0; i < size; ++i) {
        indexOfKey.emplace(KeyText(rb.GetRepeatedMessage(b, &field, i)), i);
    }
    for (int i = 0; i < size; ++i) {
        const Message& entryA = ra.GetRepeatedMessage(a, &field, i);
        const auto found = indexOfKey.find(KeyText(entryA));
        if (found == indexOfKey.end()) return false;
        const Message& entryB = rb.GetRepeatedMessage(b, &field, found->second);
        const FieldDescriptor& value = *field.message_type()->map_value();
        // Index -1 reads the entry's value as a singular field; a message value goes back through
        // Equals.
        if (!ValueEquals({entryA, value, -1}, {entryB, value, -1})) return false;
    }
    return true;
}

std::size_t MapHash(const Message& message, const FieldDescriptor& field) {
    const Reflection& reflection = *message.GetReflection();
    const FieldDescriptor& key = *field.message_type()->map_key();
    const FieldDescriptor& value = *field.message_type()->map_value();
    std::size_t sum = 0;  // a sum does not depend on the order of the entries
    for (int i = 0; i < reflection.FieldSize(message, &field); ++i) {
        const Message& entry = reflection.GetRepeatedMessage(message, &field, i);
        // The key's hash is the seed and the value's hash the input, which ties each value to its
        // key before the entries are summed. Overflow of the sum just wraps, and wrapping addition
        // is still independent of order.
        sum += Mix(ValueHash({entry, key, -1}), ValueHash({entry, value, -1}));
    }
    return sum;
}

// Positions of the unknown fields ordered by field number, keeping the read order within one.
std::vector<int> ByNumber(const UnknownFieldSet& set) {
    std::vector<int> order(static_cast<std::size_t>(set.field_count()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return set.field(x).number() < set.field(y).number(); });
    return order;
}

// Declared ahead because a group holds a set of its own, so the two functions call each other.
bool UnknownSetEquals(const UnknownFieldSet& a, const UnknownFieldSet& b);

bool UnknownEquals(const UnknownField& a, const UnknownField& b) {
    // The wire type is part of the value: a varint 1 and a fixed32 1 under the same number are
    // unequal. Checking it first also means the accessors below fit both fields.
    if (a.number() != b.number() || a.type() != b.type()) return false;
    switch (a.type()) {
        case UnknownField::TYPE_VARINT: return a.varint() == b.varint();
        case UnknownField::TYPE_FIXED32: return a.fixed32() == b.fixed32();
        case UnknownField::TYPE_FIXED64: return a.fixed64() == b.fixed64();
        case UnknownField::TYPE_LENGTH_DELIMITED:
            return a.length_delimited() == b.length_delimited();
        case UnknownField::TYPE_GROUP: return UnknownSetEquals(a.group(), b.group());
    }
    return false;
}

bool UnknownSetEquals(const UnknownFieldSet& a, const UnknownFieldSet& b) {
    // Must come before the loop, which uses the positions of `a` to index both orders.
    if (a.field_count() != b.field_count()) return false;
    const std::vector<int> orderA = ByNumber(a);
    const std::vector<int> orderB = ByNumber(b);
    for (std::size_t i = 0; i < orderA.size(); ++i) {
        if (!UnknownEquals(a.field(orderA[i]), b.field(orderB[i]))) return false;
    }
    return true;
}

std::size_t UnknownSetHash(const UnknownFieldSet& set) {
    std::size_t hash = 0;
    // Goes through the same order as UnknownSetEquals, so sets that differ only in how different
    // field numbers were interleaved hash alike.
    for (const int i : ByNumber(set)) {
        const UnknownField& field = set.field(i);
        std::size_t value = 0;
        // The wire type is not mixed in, so a varint 5 and a fixed32 5 under one number share a
        // hash. That is allowed: unequal values may collide, equal ones may not differ.
        switch (field.type()) {
            case UnknownField::TYPE_VARINT: value = Mix(0, field.varint()); break;
            case UnknownField::TYPE_FIXED32: value = Mix(0, field.fixed32()); break;
            case UnknownField::TYPE_FIXED64: value = Mix(0, field.fixed64()); break;
            case UnknownField::TYPE_LENGTH_DELIMITED:
                value = std::hash<std::string_view>{}(field.length_delimited());
                break;
            case UnknownField::TYPE_GROUP: value = UnknownSetHash(field.group()); break;
        }
        hash = Mix(hash, Mix(static_cast<std::size_t>(field.number()), value));
    }
    return hash;
}

}  // namespace

bool Equals(const Message& a, const Message& b) {
    // Agrees with the full walk even for a message holding NaN, since floating point is compared
    // by bits.
    if (&a == &b) return true;
    const Descriptor* type = a.GetDescriptor();
    // Descriptors are compared by address, so types of the same name from different pools count as
    // different. Past this point one field descriptor is valid for both messages.
    if (type != b.GetDescriptor()) return false;
    const Reflection& ra = *a.GetReflection();
    const Reflection& rb = *b.GetReflection();
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor& field = *type->field(i);
        if (field.is_map()) {
            if (!MapEquals(a, b, field)) return false;
        } else if (field.is_repeated()) {
            const int size = ra.FieldSize(a, &field);
            if (size != rb.FieldSize(b, &field)) return false;
            for (int k = 0; k < size; ++k) {
                if (!ValueEquals({a, field, k}, {b, field, k})) return false;
            }
        } else {
            // Fields with presence (messages, oneof members) are equal only when both are set or
            // both are absent; proto3 scalars compare by value.
            if (field.has_presence()) {
                const bool present = ra.HasField(a, &field);
                if (present != rb.HasField(b, &field)) return false;
                if (!present) continue;
            }
            if (!ValueEquals({a, field, -1}, {b, field, -1})) return false;
        }
    }
    // Data that this schema has no field for still tells two messages apart.
    return UnknownSetEquals(ra.GetUnknownFields(a), rb.GetUnknownFields(b));
}

std::size_t Hash(const Message& message) {
    const Descriptor& type = *message.GetDescriptor();
    const Reflection& reflection = *message.GetReflection();
    std::size_t hash = 1;
    for (int i = 0; i < type.field_count(); ++i) {
        const FieldDescriptor& field = *type.field(i);
        const auto number = static_cast<std::size_t>(field.number());
        if (field.is_map()) {
            // Mixing in the field number keeps equal values in different fields from cancelling
            // under the exclusive or: without it, two int32 fields both holding 5 would leave no
            // trace.
            hash ^= Mix(number, MapHash(message, field));
        } else if (field.is_repeated()) {
            // An empty list still adds Mix(number, 0), the same for each message of the type, so
            // equal messages stay equal in hash.
            std::size_t list = 0;
            for (int k = 0; k < reflection.FieldSize(message, &field); ++k) {
                list = Mix(list, ValueHash({message, field, k}));
            }
            hash ^= Mix(number, list);
        } else if (reflection.HasField(message, &field)) {
            // An absent field adds nothing, whereas a present but empty submessage adds its own
            // hash, in line with Equals telling the two apart.
            hash ^= Mix(number, ValueHash({message, field, -1}));
        }
    }
    const UnknownFieldSet& unknown = reflection.GetUnknownFields(message);
    if (!unknown.empty()) hash ^= UnknownSetHash(unknown);
    return hash;
}

}  // namespace sdk::schema
