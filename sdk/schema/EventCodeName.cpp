#include "sdk/schema/EventCodeName.h"

#include "sdk/schema/Event.pb.h"

namespace sdk::schema {
namespace {

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char ToUpper(char c) {
    return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
char ToLower(char c) {
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string GeneratedEnumeratorName(std::string_view schemaName) {
    std::string name;
    name.reserve(schemaName.size());
    // What stood before the current character in the schema name; a dropped character counts as
    // a word break, like the start.
    enum class Before { Break, Digit, Lower, Upper } before = Before::Break;
    for (const char c : schemaName) {
        if (IsDigit(c)) {
            name += c;
            before = Before::Digit;
        } else if (IsUpper(c) || IsLower(c)) {
            switch (before) {
                case Before::Break:
                case Before::Digit: name += ToUpper(c); break;
                case Before::Upper: name += ToLower(c); break;
                case Before::Lower: name += c; break;
            }
            before = IsUpper(c) ? Before::Upper : Before::Lower;
        } else {
            before = Before::Break;
        }
    }
    return name;
}

std::string EventCodeName(std::int32_t code) {
    const google::protobuf::EnumValueDescriptor* value =
        EventCode_descriptor()->FindValueByNumber(code);
    if (value == nullptr) return std::to_string(code);
    return GeneratedEnumeratorName(value->name());
}

}  // namespace sdk::schema
