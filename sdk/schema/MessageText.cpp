/*
 * Turns a protobuf message into one line of JSON-style text by walking its set fields through
 * reflection, so it works on any message type. ToText makes one TextWriter per call; WriteMessage
 * and WriteValue call each other for nested messages, and each part appends to the same string,
 * which Take moves out at the end. Maps and Any messages have writers of their own. Masking is
 * decided per field in WriteMessage, before the value is formatted.
 */
#include "sdk/schema/MessageText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "sdk/schema/Base64.h"
#include "sdk/schema/JsonText.h"

namespace sdk::schema {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// The text is built by appending, so the order of calls is the order of the output. Separators
// belong to the enclosing loop; a value writer adds none around itself.
class TextWriter {
public:
    explicit TextWriter(const TextOptions& options) : m_options(options) {}

    // Leaves the buffer moved from, so call it once, after the last write.
    std::string Take() { return std::move(m_text); }

    void WriteMessage(const Message& message) {
        // Checked on each nested call too, so an Any inside a field, list or map also gets the
        // "@type" form instead of being listed as an ordinary message.
        if (message.GetDescriptor()->full_name() == "google.protobuf.Any") {
            WriteAny(message);
            return;
        }
        const Reflection& reflection = *message.GetReflection();
        // Only fields that hold something (present singular fields, non-empty lists and maps),
        // in field-number order.
        std::vector<const FieldDescriptor*> fields;
        reflection.ListFields(message, &fields);
        m_text += "{ ";
        bool first = true;
        for (const FieldDescriptor* field : fields) {
            if (!first) m_text += ", ";
            first = false;
            WriteString(field->json_name());
            m_text += ": ";
            // The mask test comes before the map and list cases, so a masked list becomes a single
            // string and does not even show its length. An unset isMasked is tested first because
            // calling an empty std::function throws.
            if (m_options.isMasked && m_options.isMasked(*field)) {
                WriteString(m_options.mask);
            } else if (field->is_map()) {
                WriteMap(message, *field);
            } else if (field->is_repeated()) {
                // ListFields reports a list only when it has elements, so the brackets are never
                // empty.
                m_text += "[ ";
                for (int i = 0; i < reflection.FieldSize(message, field); ++i) {
                    if (i > 0) m_text += ", ";
                    WriteValue(message, *field, i);
                }
                m_text += " ]";
            } else {
                WriteValue(message, *field, -1);
            }
        }
        // The opening brace already ends in a space, so an empty message closes without another
        // one: "{ }".
        m_text += first ? "}" : " }";
    }

private:
    // Reads the type URL (field 1) and the packed bytes (field 2) through reflection rather than a
    // cast, since the message may not be an instance of the generated Any class. The bytes are not
    // parsed, so a type unknown to the program prints as well.
    void WriteAny(const Message& any) {
        const Descriptor& type = *any.GetDescriptor();
        const Reflection& reflection = *any.GetReflection();
        const std::string url = reflection.GetString(any, type.FindFieldByNumber(1));
        const std::string value = reflection.GetString(any, type.FindFieldByNumber(2));
        m_text += "{ \"@type\": ";
        WriteString(url);
        m_text += ", \"@value\": ";
        // The count is a bare number, while the Base64 form is a quoted string.
        if (m_options.packedValueAsSize) {
            m_text += std::to_string(value.size());
        } else {
            WriteString(Base64Encode(value));
        }
        m_text += " }";
    }

    // Reflection presents a map as a repeated field of entry messages, each with a key and a value
    // field. The list below keeps pointers to those entries, so the message must not change while
    // it is being written.
    void WriteMap(const Message& message, const FieldDescriptor& field) {
        const Reflection& reflection = *message.GetReflection();
        const FieldDescriptor& key = *field.message_type()->map_key();
        const FieldDescriptor& value = *field.message_type()->map_value();
        // JSON object keys are always strings; order the entries by that text.
        std::vector<std::pair<std::string, const Message*>> entries;
        for (int i = 0; i < reflection.FieldSize(message, &field); ++i) {
            const Message& entry = reflection.GetRepeatedMessage(message, &field, i);
            entries.emplace_back(KeyText(entry, key), &entry);
        }
        // The order is that of text, not of numbers: the integer keys 2 and 10 come out as "10",
        // "2".
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        m_text += "{ ";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0) m_text += ", ";
            WriteString(entries[i].first);
            m_text += ": ";
            // An entry's value is a singular field, hence -1. It is written without passing
            // through ListFields, so a value of 0 still appears here, unlike a plain field holding
            // its default.
            WriteValue(*entries[i].second, value, -1);
        }
        m_text += entries.empty() ? "}" : " }";
    }

    // Returns the key without quotes or escapes; WriteMap adds them through WriteString.
    static std::string KeyText(const Message& entry, const FieldDescriptor& key) {
        const Reflection& r = *entry.GetReflection();
        switch (key.cpp_type()) {
            case FieldDescriptor::CPPTYPE_STRING: return r.GetString(entry, &key);
            case FieldDescriptor::CPPTYPE_INT32: return std::to_string(r.GetInt32(entry, &key));
            case FieldDescriptor::CPPTYPE_INT64: return std::to_string(r.GetInt64(entry, &key));
            case FieldDescriptor::CPPTYPE_UINT32: return std::to_string(r.GetUInt32(entry, &key));
            case FieldDescriptor::CPPTYPE_UINT64: return std::to_string(r.GetUInt64(entry, &key));
            case FieldDescriptor::CPPTYPE_BOOL: return r.GetBool(entry, &key) ? "true" : "false";
            default: return {};  // no other key types exist
        }
    }

    // One value of `field`: the singular value (index < 0) or one repeated element.
    void WriteValue(const Message& m, const FieldDescriptor& field, int index) {
        const Reflection& r = *m.GetReflection();
        const FieldDescriptor* f = &field;
        // Reflection has separate getters for singular and repeated fields, and using the wrong
        // kind is a fatal error in protobuf, so each case below picks by this flag.
        const bool one = index < 0;
        switch (field.cpp_type()) {
            case FieldDescriptor::CPPTYPE_INT32:
                m_text += std::to_string(one ? r.GetInt32(m, f) : r.GetRepeatedInt32(m, f, index));
                break;
            case FieldDescriptor::CPPTYPE_UINT32:
                m_text +=
                    std::to_string(one ? r.GetUInt32(m, f) : r.GetRepeatedUInt32(m, f, index));
                break;
            case FieldDescriptor::CPPTYPE_INT64:
                // Quoted because many JSON readers keep numbers as doubles, which are exact only
                // up to 2^53: 9007199254740993 would read back as 9007199254740992.
                WriteString(
                    std::to_string(one ? r.GetInt64(m, f) : r.GetRepeatedInt64(m, f, index)));
                break;
            case FieldDescriptor::CPPTYPE_UINT64:
                WriteString(
                    std::to_string(one ? r.GetUInt64(m, f) : r.GetRepeatedUInt64(m, f, index)));
                break;
            case FieldDescriptor::CPPTYPE_DOUBLE:
                WriteFloating(one ? r.GetDouble(m, f) : r.GetRepeatedDouble(m, f, index));
                break;
            case FieldDescriptor::CPPTYPE_FLOAT:
                // Both getters return float, so WriteFloating is instantiated for float and 0.1f
                // prints as 0.1; widened to double it would print as 0.10000000149011612.
                WriteFloating(one ? r.GetFloat(m, f) : r.GetRepeatedFloat(m, f, index));
                break;
            case FieldDescriptor::CPPTYPE_BOOL:
                m_text +=
                    (one ? r.GetBool(m, f) : r.GetRepeatedBool(m, f, index)) ? "true" : "false";
                break;
            case FieldDescriptor::CPPTYPE_ENUM: {
                const int number = one ? r.GetEnumValue(m, f) : r.GetRepeatedEnumValue(m, f, index);
                // Null for a number the schema does not name, which an open enumeration can hold.
                const auto* value = field.enum_type()->FindValueByNumber(number);
                if (value != nullptr) {
                    WriteString(value->name());
                } else {
                    m_text += std::to_string(number);
                }
                break;
            }
            case FieldDescriptor::CPPTYPE_STRING: {
                // The getters may return a reference to this string, so it has to live as long as
                // `text`.
                std::string scratch;
                const std::string& text = one ? r.GetStringReference(m, f, &scratch)
                                              : r.GetRepeatedStringReference(m, f, index, &scratch);
                // Strings and bytes share one C++ type; only the declared field type tells them
                // apart.
                WriteString(field.type() == FieldDescriptor::TYPE_BYTES ? Base64Encode(text)
                                                                        : text);
                break;
            }
            case FieldDescriptor::CPPTYPE_MESSAGE:
                WriteMessage(one ? r.GetMessage(m, f) : r.GetRepeatedMessage(m, f, index));
                break;
        }
    }

    template <class T>
    void WriteFloating(T value) {
        // These are caught first because to_chars would write a bare nan or inf, which JSON does
        // not allow.
        if (std::isnan(value)) {
            m_text += "\"NaN\"";
        } else if (std::isinf(value)) {
            m_text += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        } else {
            // The shortest form of a double takes at most 24 characters, so it fits. to_chars
            // writes no terminator, hence the append up to result.ptr.
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
            m_text.append(buffer, result.ptr);
        }
    }

    void WriteString(std::string_view text) { AppendJsonString(m_text, text); }

    // Held by reference, so the options must outlive the writer. The default argument of ToText
    // does: it lives until the end of the caller's full expression.
    const TextOptions& m_options;
    std::string m_text;
};

}  // namespace

std::string ToText(const Message& message, const TextOptions& options) {
    TextWriter writer(options);
    writer.WriteMessage(message);
    return writer.Take();
}

}  // namespace sdk::schema
