#include "sdk/schema/EventCodeName.h"

#include <vector>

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

namespace {

// The names of the values numbered 0 up to a bound, worked out once; "" where no value has the
// number. The schema numbers its events densely from 0, so the table stays small.
constexpr int kTableBound = 1 << 16;

const std::vector<std::string>& NameTable() {
    static const std::vector<std::string>* table = [] {
        auto* names = new std::vector<std::string>();  // never destroyed: lines at exit use it
        const google::protobuf::EnumDescriptor* type = EventCode_descriptor();
        for (int i = 0; i < type->value_count(); ++i) {
            const google::protobuf::EnumValueDescriptor* value = type->value(i);
            if (value->number() < 0 || value->number() >= kTableBound) continue;
            const auto index = static_cast<std::size_t>(value->number());
            if (index >= names->size()) names->resize(index + 1);
            // The first value of a number names it, as the descriptor's lookup does.
            if ((*names)[index].empty()) (*names)[index] = GeneratedEnumeratorName(value->name());
        }
        return names;
    }();
    return *table;
}

}  // namespace

std::string EventCodeName(std::int32_t code) {
    const std::vector<std::string>& table = NameTable();
    if (code >= 0 && static_cast<std::size_t>(code) < table.size()) {
        const std::string& name = table[static_cast<std::size_t>(code)];
        if (!name.empty()) return name;
    }
    const google::protobuf::EnumValueDescriptor* value =
        EventCode_descriptor()->FindValueByNumber(code);
    if (value == nullptr) return std::to_string(code);
    return GeneratedEnumeratorName(value->name());
}

}  // namespace sdk::schema
