#pragma once
// Display names of enumeration values as log lines show them.
//
// The schema spells values in several styles (`X_01_00_03_00003`, `CMP_INIT_AD`, `SplashAD`);
// log lines show the generated-name form instead: characters other than letters and digits
// dropped, a letter upper-cased at the start, after a dropped character or after a digit, a letter
// lower-cased after an upper-case letter, any other character kept. So `X_01_00_03_00003` shows as
// `X01000300003`, `GOOGLE` as `Google` and `Ad_GDT` as `AdGdt`.

#include <cstdint>
#include <string>
#include <string_view>

namespace sdk::schema {

// The generated-name form of a schema value name.
std::string GeneratedEnumeratorName(std::string_view schemaName);

// How an `EventCode` number shows in log lines: the generated name of the value with that
// number, or the decimal number when no value has it (1021 shows as "1021"). The names are
// worked out once, on first use.
std::string EventCodeName(std::int32_t code);

}  // namespace sdk::schema
