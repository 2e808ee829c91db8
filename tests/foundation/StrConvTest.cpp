/*
 * Checks how text is turned into numbers, enumerators and lists, mostly with tables of input,
 * expected value and expected log line. One group of parsers logs an error for bad text, another
 * quietly gives zero or a chosen default, and enumerations throw. Many output variables start with
 * a value that a failed parse must overwrite, so that the reset can be seen. A locale fixture puts
 * a decimal comma in force and takes it away again, to show that conversions in both directions
 * don't follow it. The last test covers the sorting of C++ types into numeric kinds.
 */
#include "foundation/StrConv.h"

#include "engine/core/Log.h"
#include "foundation/StrUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace {

using namespace LumoFramework;
using engine::LogLevel;

// Plum has the value 5 but the position 2, so a lookup that confused the two would be noticed.
enum class EFruit { Apple = 0, Pear = 1, Plum = 5 };

}  // namespace

// Stands between two parts of the unnamed namespace, because a template can be specialised only
// from a namespace that encloses its own. The entries pair enumerators with the exact names that
// the tests below look up.
template <>
struct LumoFramework::EnumNames<EFruit> {
    static constexpr EnumEntry<EFruit> Items[] = {
        {EFruit::Apple, "Apple"}, {EFruit::Pear, "Pear"}, {EFruit::Plum, "Plum"}};
};

namespace {

// The logging parsers share one rule; each case names the parser it runs.
struct ParseCase {
    const char* parser;
    const char* input;
    bool ok;
    // Signed and 64 bits wide, so that one field holds results from -2147483648 to 4294967295.
    int64_t value;
    const char* error;  // the error line, or nullptr for none
};

bool RunParser(const std::string& parser, std::string_view input, int64_t& value) {
    bool ok = false;
    if (parser == "ToU16") {
        // Starts at 1, here and in the other branches, so that a failed parse has to write the 0
        // which the table expects.
        uint16_t v = 1;
        ok = StrConv::ToU16(input, v);
        value = v;
    } else if (parser == "ToU32") {
        uint32_t v = 1;
        ok = StrConv::ToU32(input, v);
        value = v;
    } else if (parser == "ToI32") {
        int32_t v = 1;
        ok = StrConv::ToI32(input, v);
        value = v;
    } else {
        // Names not matched above end here, a misspelt one included.
        uint8_t v = 1;
        ok = StrConv::ToByte(input, v);
        value = v;
    }
    return ok;
}

TEST(StrConv, LoggingParsers) {
    // Blanks around the number and a single plus sign are accepted, but a second sign, a fraction
    // or trailing letters are not. The type's limit is the last value that passes: 65535 is read,
    // 70000 fails. Empty text fails without a log line, while a text of blanks alone fails with
    // one.
    const std::vector<ParseCase> cases = {
        {"ToU16", "12", true, 12, nullptr},
        {"ToU16", "65535", true, 65535, nullptr},
        {"ToU16", "70000", false, 0, "UInt16.TryParse error"},
        {"ToU16", "", false, 0, nullptr},
        {"ToU16", " 42 ", true, 42, nullptr},
        {"ToU16", "+7", true, 7, nullptr},
        {"ToU16", "+-7", false, 0, "UInt16.TryParse error"},
        {"ToU16", "-1", false, 0, "UInt16.TryParse error"},
        {"ToU16", "1.5", false, 0, "UInt16.TryParse error"},
        {"ToU16", "12abc", false, 0, "UInt16.TryParse error"},
        {"ToU32", "4294967295", true, 4294967295LL, nullptr},
        {"ToU32", "4294967296", false, 0, "UInt32.TryParse error"},
        {"ToI32", "-2147483648", true, -2147483648LL, nullptr},
        {"ToI32", "x", false, 0, "Int32.TryParse error"},
        {"ToI32", "   ", false, 0, "Int32.TryParse error"},
        {"ToByte", "255", true, 255, nullptr},
        {"ToByte", "256", false, 0, "Byte.TryParse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parser) + "(\"" + c.input + "\")");
        // A new capture for each case, because a success must leave no log line at all.
        engine::ScopedLogCapture capture;
        int64_t value = -1;
        EXPECT_EQ(RunParser(c.parser, c.input, value), c.ok);
        EXPECT_EQ(value, c.value);
        if (c.error != nullptr) {
            EXPECT_TRUE(capture->Has(LogLevel::Error, c.error));
        } else {
            EXPECT_TRUE(capture->Records().empty());
        }
    }
}

TEST(StrConv, FloatsAndThousandths) {
    engine::ScopedLogCapture capture;
    float value = -1;
    EXPECT_TRUE(StrConv::ToFloat("3", value, 100));
    // The last argument is a factor, so 3 becomes 300.
    EXPECT_FLOAT_EQ(value, 300);
    EXPECT_FALSE(StrConv::ToFloat("", value, 100));
    // Empty text fails quietly, as in the integer parsers, and the 300 from before is replaced by
    // 0.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(capture->Records().empty());
    EXPECT_FALSE(StrConv::ToFloat("three", value, 1));
    EXPECT_TRUE(capture->Has(LogLevel::Error, "float.TryParse error"));

    // 250 thousandths are 0.25. A negative input gives 0, not -0.25.
    EXPECT_FLOAT_EQ(StrConv::ToPer1000("250"), 0.25f);
    EXPECT_EQ(StrConv::ToPer1000("-250"), 0);
}

TEST(StrConv, QuietParsersGiveZeroForBadText) {
    engine::ScopedLogCapture capture;
    EXPECT_EQ(StrConv::ToU32("123"), 123u);
    EXPECT_EQ(StrConv::ToU32("nope"), 0u);
    // The largest 64-bit value is read in full, while a minus sign gives 0 and doesn't wrap around
    // to that maximum.
    EXPECT_EQ(StrConv::ToU64("18446744073709551615"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(StrConv::ToU64("-1"), 0u);
    EXPECT_EQ(StrConv::ToI32("-17"), -17);
    EXPECT_EQ(StrConv::ToI32(""), 0);
    EXPECT_TRUE(capture->Records().empty());
}

TEST(StrConv, ToNumber) {
    int value = -1;
    EXPECT_TRUE(StrConv::ToNumber<int>("12", value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(StrConv::ToNumber<int>("abc", value));
    EXPECT_EQ(value, 0);
    // This overload returns the value itself, with 5 as the fallback; the one above reports
    // success and writes 0 on failure.
    EXPECT_EQ(StrConv::ToNumber<int>("abc", 5), 5);
    EXPECT_EQ(StrConv::ToNumber<int>("8", 5), 8);

    // An 8-bit type is read as a number and not as a character, within -128 to 127.
    int8_t small = 0;
    EXPECT_TRUE(StrConv::ToNumber("-128", small));
    EXPECT_FALSE(StrConv::ToNumber("128", small));
    double number = 0;
    EXPECT_TRUE(StrConv::ToNumber("2.5e3", number));
    EXPECT_EQ(number, 2500);

    // Types that are not numbers: default and false.
    bool flag = true;
    EXPECT_FALSE(StrConv::ToNumber("1", flag));
    EXPECT_FALSE(flag);
    std::string text = "x";
    EXPECT_FALSE(StrConv::ToNumber("1", text));
    EXPECT_EQ(text, "");
}

TEST(StrConv, EnumerationsByExactName) {
    EXPECT_EQ(StrConv::ToEnum<EFruit>("Plum"), EFruit::Plum);
    EFruit fruit = EFruit::Apple;
    EXPECT_TRUE(StrConv::ToEnum("Pear", fruit));
    EXPECT_EQ(fruit, EFruit::Pear);
    // Upper and lower case matter, and the text 1 isn't taken for Pear although that is Pear's
    // value. Failure throws here, where the number parsers return a result.
    EXPECT_THROW(StrConv::ToEnum<EFruit>("pear"), EnumParseError);
    EXPECT_THROW(StrConv::ToEnum<EFruit>("1"), EnumParseError);
    EXPECT_THROW(StrConv::ToEnum("Cherry", fruit), EnumParseError);
}

TEST(StrConv, ParseAny) {
    EXPECT_EQ(StrConv::ParseAny<EFruit>("Plum"), EFruit::Plum);
    // Text comes back unchanged, separators included.
    EXPECT_EQ(StrConv::ParseAny<std::string>("a|b"), "a|b");
    EXPECT_EQ(StrConv::ParseAny<double>("1.25"), 1.25);
    EXPECT_EQ(StrConv::ParseAny<float>("0.5"), 0.5f);
    EXPECT_EQ(StrConv::ParseAny<int>("abc"), 0);
    // Integers are rounded to the nearest, ties to even.
    EXPECT_EQ(StrConv::ParseAny<int>("2.5"), 2);
    EXPECT_EQ(StrConv::ParseAny<int>("3.5"), 4);
    EXPECT_EQ(StrConv::ParseAny<int>("-2.6"), -3);
    // This is 2 to the power of 53, up to which a double holds whole numbers exactly.
    EXPECT_EQ(StrConv::ParseAny<int64_t>("9007199254740992"), 9007199254740992LL);

    struct Case {
        const char* input;
        bool fits;
    };
    for (const Case& c : std::vector<Case>{{"255", true}, {"256", false}, {"-1", false}}) {
        SCOPED_TRACE(c.input);
        engine::ScopedLogCapture capture;
        const uint8_t value = StrConv::ParseAny<uint8_t>(c.input);
        // Out of range means 0 and one error: 256 isn't cut to 255, and -1 doesn't wrap around to
        // it.
        EXPECT_EQ(value, c.fits ? 255 : 0);
        EXPECT_EQ(capture->Count(LogLevel::Error), c.fits ? 0u : 1u);
        if (!c.fits) {
            // Searching backwards from position 0 can match only there, so this asks whether the
            // line begins with the prefix.
            EXPECT_EQ(capture->Records()[0].text.rfind("Error:", 0), 0u);
        }
    }
    engine::ScopedLogCapture capture;
    // The text is a proper number, but far above the 32-bit maximum of 2147483647, so it counts as
    // out of range.
    EXPECT_EQ(StrConv::ParseAny<int32_t>("1e20"), 0);
    EXPECT_EQ(capture->Count(LogLevel::Error), 1u);
}

TEST(StrConv, ToArr) {
    // The fallback of -1 marks pieces that reached the parser without holding a number.
    const std::function<int(std::string_view)> parse = [](std::string_view piece) {
        return StrConv::ToNumber<int>(piece, -1);
    };
    struct Case {
        const char* input;
        const char* separator;
        std::vector<int> expected;
    };
    // Empty text gives an empty list, but a lone separator gives two empty pieces. The separator
    // may be longer than one character. With an empty separator, "4|5" goes to the parser whole
    // and fails, hence the single -1.
    const std::vector<Case> cases = {
        {"1|2|3", "|", {1, 2, 3}},
        {"1||3", "|", {1, -1, 3}},  // the empty middle piece is parsed too
        {"|", "|", {-1, -1}},
        {"", "|", {}},
        {"7", "|", {7}},
        {"4::5", "::", {4, 5}},
        {"4|5", "", {-1}},  // no separator: the whole text is one piece
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // The 99 must be gone afterwards: the list is replaced and not extended.
        std::vector<int> out{99};
        EXPECT_TRUE(StrConv::ToArr<int>(c.input, c.separator, out, parse));
        EXPECT_EQ(out, c.expected);
    }

    std::vector<std::string> texts;
    // Strings need no parser, and the empty piece in the middle is kept.
    EXPECT_TRUE(StrConv::ToArr<std::string>("a||b", "|", texts, nullptr));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "", "b"}));

    std::vector<int> numbers;
    try {
        StrConv::ToArr<int>("1|2", "|", numbers, nullptr);
        // Reached only if the call above returns without throwing.
        FAIL() << "no parser given";
    } catch (const MissingParserError& error) {
        EXPECT_STREQ(error.what(), "如果项非string类型，则必需设置解析器");
    }

    // With no parser argument, pieces follow the same rules as ParseAny: 2.5 is rounded to 2, and
    // x gives 0.
    EXPECT_EQ(StrConv::ToArr<int>("1|2.5|x", "|"), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(StrConv::ToArr<EFruit>("Pear*Apple", "*"),
              (std::vector<EFruit>{EFruit::Pear, EFruit::Apple}));
    EXPECT_EQ(StrConv::ToArr<int>(std::vector<std::string>{"3", "4"}, parse),
              (std::vector<int>{3, 4}));
}

// A global locale whose decimal point is a comma: an installed one when there is one (it also
// changes the C library's locale), else one made here from the "C" locale.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
            try {
                // The named locale is built first. If it isn't installed, the constructor throws
                // while the global locale is still untouched, and the next name is tried.
                m_previous = std::locale::global(std::locale(name));
                m_named = true;
                break;
            } catch (const std::runtime_error&) {
            }
        }
        if (!m_named) {
            struct Comma : std::numpunct<char> {
                char do_decimal_point() const override { return ','; }
            };
            // The new locale takes ownership of the facet and deletes it when it is no longer
            // used.
            m_previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
        }
        // Noted in the test report, because the check of the C library's decimal point runs only
        // with an installed locale.
        RecordProperty("named_locale", m_named ? "yes" : "no");
    }
    void TearDown() override {
        std::locale::global(m_previous);
        // Setting a C++ locale that has no name need not reset the C library's locale, so that is
        // done explicitly.
        std::setlocale(LC_ALL, "C");
    }

    std::locale m_previous;
    bool m_named = false;
};

TEST_F(CommaLocale, NumbersRoundTripInTheCLocale) {
    // A stream takes the global locale when it is constructed, so this one shows what new streams
    // would write.
    std::ostringstream probe;
    probe << 1.5;
    ASSERT_EQ(probe.str(), "1,5");  // the locale is really in force
    if (m_named) {
        ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    }

    // Covers a fraction without an exact binary form, very small and very large exponents, and
    // negative zero.
    for (double value : {0.1, -1e-7, 123456.789, 2.5, 1e300, -0.0}) {
        SCOPED_TRACE(value);
        const std::string text = StrUtil::Concat(value);
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        double parsed = 0;
        ASSERT_TRUE(StrConv::ToNumber(text, parsed)) << text;
        // Compares the bytes, because negative and positive zero are equal under == and a lost
        // sign would go unnoticed.
        EXPECT_EQ(std::memcmp(&parsed, &value, sizeof value), 0) << text;
    }
    for (float value : {0.1f, 3.4e38f, -7.25f}) {
        const std::string text = StrUtil::Concat(value);
        float parsed = 0;
        ASSERT_TRUE(StrConv::ToNumber(text, parsed)) << text;
        // The text has to carry enough digits to give back exactly the same float.
        EXPECT_EQ(parsed, value);
    }
    float scaled = 0;
    // Here the point has to be read although the locale uses a comma; 1.5 times the factor 2 is 3.
    EXPECT_TRUE(StrConv::ToFloat("1.5", scaled, 2));
    EXPECT_EQ(scaled, 3.0f);
    EXPECT_EQ(StrConv::ParseAny<double>("0.25"), 0.25);
    EXPECT_EQ(StrConv::ToNumber<double>("1,5", -1.0), -1.0);  // a comma is no decimal point
    EXPECT_EQ(StrUtil::Concat("n=", 1234567), "n=1234567");   // and no grouping
}

}  // namespace

namespace {

TEST(TypeExt, NumericKinds) {
    EXPECT_EQ(TypeExt::GetNumericType<uint8_t>(), NumericType::Byte);
    EXPECT_EQ(TypeExt::GetNumericType<int8_t>(), NumericType::SByte);
    // A const on the type makes no difference.
    EXPECT_EQ(TypeExt::GetNumericType<const int16_t>(), NumericType::Int16);
    // Has to work even on platforms where int64_t is a different type, such as long.
    EXPECT_EQ(TypeExt::GetNumericType<long long>(), NumericType::Int64);
    EXPECT_EQ(TypeExt::GetNumericType<uint64_t>(), NumericType::UInt64);
    EXPECT_EQ(TypeExt::GetNumericType<float>(), NumericType::Float);
    EXPECT_EQ(TypeExt::GetNumericType<double>(), NumericType::Double);
    // NaN serves as the answer for types that don't count as numeric. C++ treats bool, char and
    // long double as arithmetic types, but here they are left out along with strings.
    EXPECT_EQ(TypeExt::GetNumericType<bool>(), NumericType::NaN);
    EXPECT_EQ(TypeExt::GetNumericType<char>(), NumericType::NaN);
    EXPECT_EQ(TypeExt::GetNumericType<long double>(), NumericType::NaN);
    EXPECT_EQ(TypeExt::GetNumericType<std::string>(), NumericType::NaN);
    // True only for an optional that holds a numeric type; a bare number isn't nullable.
    EXPECT_TRUE(TypeExt::IsNullableNumericType<std::optional<int32_t>>());
    EXPECT_FALSE(TypeExt::IsNullableNumericType<std::optional<bool>>());
    EXPECT_FALSE(TypeExt::IsNullableNumericType<int32_t>());
}

}  // namespace
