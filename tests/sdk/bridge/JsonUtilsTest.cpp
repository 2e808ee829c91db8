/*
 * Checks the conversion of C++ records to JSON and back, where each direction has two paths: the
 * JSON library, and a fallback that takes over when the library refuses or when it is forced.
 * PLAN_B_JSON_ENABLED forces the fallback writer for the whole process, while a boolean argument
 * forces the fallback mapper for one call. The fallback writer's text differs from the library's,
 * for example in quoting the numbers of a list, yet both forms must read back to equal records.
 * Bad input is mostly reported through empty results and log lines, and those lines must not
 * reveal credentials.
 */
#include "sdk/bridge/JsonUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "TempFolderTest.h"
#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoSDKApiConstant.h"

namespace {

using namespace std::string_view_literals;
using JsonAOT::AnyMap;
using JsonAOT::Json;
using JsonAOT::JsonUtils;
using Structs = NeboZenkoSDK_Common::ZenkoSDKApiConstant::Structs;

// The list pairs each name with its value, which is what lets the writer turn Colour::Green into
// the text "Green" instead of 1.
#define TEST_COLOUR_(X) X(Red, 0) X(Green, 1)
ZENKO_ENUM(Colour, int, TEST_COLOUR_)

struct Named {
    std::string Name;
    std::int32_t Count = 0;
    // The order of the fields listed here is the order of the keys in the written text, and the
    // exact-text checks below depend on it.
    ZENKO_JSON_RECORD(Named, ZENKO_JSON_FIELD(Name), ZENKO_JSON_FIELD(Count))
};

struct Flags {
    bool On = false;
    // The elements of std::vector<bool> are proxies rather than real bool objects, so a converter
    // cannot treat this list quite like the others.
    std::vector<bool> List;
    ZENKO_JSON_RECORD(Flags, ZENKO_JSON_FIELD(On), ZENKO_JSON_FIELD(List))
};

// Brings together the kinds of member a record can have, so that one sample exercises each
// conversion. A default-constructed Kinds serves as the empty counterpart.
struct Kinds {
    Colour Tint = Colour::Red;
    // Written as a text of one character, "x", and not as a character code.
    char Letter = 'x';
    std::optional<std::int32_t> Maybe;
    std::uint64_t Big = 0;
    double Ratio = 0;
    std::vector<std::int32_t> Numbers;
    std::map<std::string, std::int32_t> Counts;
    AnyMap Extra;
    Json Any;
    Named Child;
    std::vector<Named> Children;
    ZENKO_JSON_RECORD(Kinds, ZENKO_JSON_FIELD(Tint), ZENKO_JSON_FIELD(Letter),
                      ZENKO_JSON_FIELD(Maybe), ZENKO_JSON_FIELD(Big), ZENKO_JSON_FIELD(Ratio),
                      ZENKO_JSON_FIELD(Numbers), ZENKO_JSON_FIELD(Counts), ZENKO_JSON_FIELD(Extra),
                      ZENKO_JSON_FIELD(Any), ZENKO_JSON_FIELD(Child), ZENKO_JSON_FIELD(Children))

    bool operator==(const Kinds& o) const {
        // Extra is compared through its Json form. Named has no operator== of its own, so Child is
        // compared member by member and Children by their number.
        return Tint == o.Tint && Letter == o.Letter && Maybe == o.Maybe && Big == o.Big &&
               Ratio == o.Ratio && Numbers == o.Numbers && Counts == o.Counts &&
               Json(Extra) == Json(o.Extra) && Any == o.Any && Child.Name == o.Child.Name &&
               Child.Count == o.Child.Count && Children.size() == o.Children.size();
    }
};

struct Empty {
    // The macro also accepts a record without fields, which the fallback writes as {}.
    ZENKO_JSON_RECORD(Empty)
};

// The values sit at the edges of the conversions: the letter is a quote that needs escaping, Big
// is 2^64 - 1, which fits neither a signed integer nor exactly a double, and 0.25 is exact in
// binary, so it can be compared for equality after a round trip.
Kinds SampleKinds() {
    Kinds k;
    k.Tint = Colour::Green;
    k.Letter = '"';
    k.Maybe = 7;
    k.Big = 18446744073709551615ull;
    k.Ratio = 0.25;
    k.Numbers = {1, -2};
    k.Counts = {{"a", 1}, {"b", 2}};
    // The keys are deliberately not in alphabetical order, because AnyMap keeps the order in which
    // they were inserted.
    k.Extra = AnyMap{{"n", Json(3)}, {"s", Json("x")}, {"l", Json::array({1, "two"})}};
    k.Any = Json::parse(R"({"deep":[true,null,{"k":"v"}]})");
    k.Child = {"kid", 4};
    k.Children = {{"a", 1}, {"b", 2}};
    return k;
}

// Runs a test with the fallback forced on, and always switches it off again.
class PlanB {
public:
    // The switch is static and affects the code in all tests, so a PlanB object should live only
    // as long as the calls that need it.
    PlanB() { JsonUtils::PLAN_B_JSON_ENABLED = true; }
    // The destructor runs even when an ASSERT leaves the test early, so later tests do not start
    // with the fallback on. It sets false rather than the previous value, so an inner PlanB would
    // end the effect of an outer one.
    ~PlanB() { JsonUtils::PLAN_B_JSON_ENABLED = false; }
};

TEST(JsonUtils, ObjectToJsonOfNoneIsEmpty) {
    // The casts give the template a type to work with. Having no object gives empty text, not the
    // JSON text "null".
    EXPECT_EQ(JsonUtils::ObjectToJson(static_cast<const Named*>(nullptr)), "");
    EXPECT_EQ(JsonUtils::ObjectToJson(std::optional<Named>{}), "");
    EXPECT_EQ(JsonUtils::ObjectToJson(Json()), "");
    EXPECT_EQ(JsonUtils::ObjectToJson(static_cast<const char*>(nullptr)), "");
}

TEST(JsonUtils, LibraryWritesRecordsInTableOrderWithNulls) {
    Structs::C_UserInfo user;
    user.result = 1;
    user.idAuth = 2;
    const Json written = Json::parse(JsonUtils::ObjectToJson(user));
    ASSERT_TRUE(written.is_object());
    // "idAuth" sorts before "result", so finding "result" first shows that the keys follow the
    // field table and not the alphabet.
    EXPECT_EQ(written.begin().key(), "result");
    EXPECT_EQ(written["idAuth"], 2);
    // An unset member is written as null instead of being left out, so the size checked next
    // counts unset members too.
    EXPECT_TRUE(written["isAgree"].is_null());
    EXPECT_EQ(written.size(), 22u);
    // The library writes no blanks around the colon; the fallback puts one on each side in
    // records, which makes it visible in the other tests which path wrote a text.
    EXPECT_EQ(JsonUtils::ObjectToJson(Named{"n", 1}), R"({"Name":"n","Count":1})");
}

TEST(JsonUtils, FallbackWritesWhenTheLibraryFails) {
    engine::ScopedLogCapture capture;
    // The library refuses text that is not UTF-8; the fallback keeps the bytes.
    const Named bad{"a\xff", 3};
    EXPECT_EQ(JsonUtils::ObjectToJson(bad), "{\"Name\" : \"a\xff\",\"Count\" : 3}");
    // The switch to the fallback leaves two lines: the library's failure with the type name, then
    // the fallback's success with the text.
    EXPECT_TRUE(capture->Contains("JSONAOT:failed to jsonify the object:Named with error result:"));
    EXPECT_TRUE(capture->Contains("JSONAOT:succeed to jsonify the object {\"Name\" : "));
}

TEST(JsonUtils, FallbackWriterForms) {
    // Must come before the table, because the texts are already written while the table is being
    // built.
    PlanB planB;
    struct Case {
        std::string name;
        std::string written;
        std::string expected;
    };
    Kinds unnamed;
    // 5 has no name in the colour list, so the writer falls back to the number.
    unnamed.Tint = static_cast<Colour>(5);
    unnamed.Numbers = {};
    // The fallback's forms depend on where a value stands. Records put blanks around the colon and
    // dictionaries do not. A number is quoted inside a typed list, giving ["1","2"], but not as a
    // member or a dictionary value, and bools are never quoted. Dictionary keys are always text,
    // so key 1 becomes "1". Values held as Json keep their own form, which is why the list in
    // Extra is [1,"two"].
    const Case cases[] = {
        {"record", JsonUtils::ObjectToJson(Named{"a\"b", 3}), R"({"Name" : "a\"b","Count" : 3})"},
        {"bools", JsonUtils::ObjectToJson(Flags{true, {true, false}}),
         R"({"On" : true,"List" : [true,false]})"},
        {"dictionary", JsonUtils::ObjectToJson(std::map<std::string, int>{{"k", 1}}), R"({"k":1})"},
        {"empty dictionary", JsonUtils::ObjectToJson(std::map<std::string, int>{}), "{}"},
        {"no members", JsonUtils::ObjectToJson(Empty{}), "{}"},
        {"numbers in a list", JsonUtils::ObjectToJson(std::vector<int>{1, 2}), R"(["1","2"])"},
        {"number keys", JsonUtils::ObjectToJson(std::map<int, bool>{{1, true}}), R"({"1":true})"},
        {"every kind", JsonUtils::ObjectToJson(SampleKinds()),
         R"({"Tint" : "Green","Letter" : "\"","Maybe" : 7,"Big" : 18446744073709551615,)"
         R"("Ratio" : 0.25,"Numbers" : ["1","-2"],"Counts" : {"a":1,"b":2},)"
         R"("Extra" : {"n":3,"s":"x","l":[1,"two"]},"Any" : {"deep":[true,null,{"k":"v"}]},)"
         R"("Child" : {"Name" : "kid","Count" : 4},)"
         R"("Children" : [{"Name" : "a","Count" : 1},{"Name" : "b","Count" : 2}]})"},
        {"unnamed enumeration and none", JsonUtils::ObjectToJson(unnamed),
         R"({"Tint" : 5,"Letter" : "x","Maybe" : null,"Big" : 0,"Ratio" : 0,"Numbers" : [],)"
         R"("Counts" : {},"Extra" : {},"Any" : null,"Child" : {"Name" : "","Count" : 0},)"
         R"("Children" : []})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.name;
}

TEST(JsonUtils, JsonifyRefusesTargetsThatAreNotObjects) {
    engine::ScopedLogCapture capture;
    // Jsonify accepts fewer inputs than ObjectToJson: a number or a JSON text is refused as well.
    // The result is "" in each case, so only the log line tells a missing object from one of the
    // wrong kind.
    EXPECT_EQ(JsonUtils::Jsonify(std::optional<Named>{}), "");
    EXPECT_TRUE(capture->Has(engine::LogLevel::Info, "JSONAOT:target object is null"));
    EXPECT_EQ(JsonUtils::Jsonify(42), "");
    EXPECT_EQ(JsonUtils::Jsonify(Json("text")), "");
    EXPECT_TRUE(
        capture->Has(engine::LogLevel::Info, "JSONAOT:target object is not a customlized object"));
}

// The fallback escapes fully, so what it writes is JSON that the library reads back unchanged.
TEST(JsonUtils, FallbackEscapingRoundTripsThroughTheLibrary) {
    PlanB planB;
    const std::string texts[] = {
        "plain",
        "quote \" inside",
        "back\\slash and \\\" both",
        "tab\tnew\nline\rreturn\bback\fform",
        std::string("nul \0 and \x01 and \x1f"sv),
        "\x7f delete",
        "non-ASCII: é ü 中文 🙂",
        "single ' quote and / slash",
    };
    for (const std::string& text : texts) {
        const std::string written = JsonUtils::ObjectToJson(Named{text, 1});
        // Declared outside the macro, which encloses its statement in a scope of its own. The
        // library does the reading, so a mistake in the fallback writer cannot be cancelled out by
        // the same mistake in the fallback mapper.
        Json parsed;
        ASSERT_NO_THROW(parsed = Json::parse(written)) << written;
        EXPECT_EQ(parsed["Name"].get<std::string>(), text) << written;
    }
}

TEST(JsonUtils, FallbackOutputReadsBackByBothPaths) {
    const Kinds sample = SampleKinds();
    std::string written;
    {
        // The inner scope ends the forcing after the write, so the first read below really starts
        // with the library.
        PlanB planB;
        written = JsonUtils::ObjectToJson(sample);
    }
    // The library refuses the quoted numbers of the lists and hands over to the mapper.
    EXPECT_EQ(JsonUtils::JsonToObject<Kinds>(written), sample);
    // The same text again, with the mapper forced from the start.
    EXPECT_EQ(JsonUtils::JsonToObject<Kinds>(written, true), sample);
    // The library's own text, without quoted numbers, has to give the same record.
    EXPECT_EQ(JsonUtils::JsonToObject<Kinds>(JsonUtils::ObjectToJson(sample)), sample);
}

TEST(JsonUtils, JsonToObjectCases) {
    engine::ScopedLogCapture capture;
    // Empty text, the JSON null and broken text all give no object; the broken one also leaves the
    // log lines checked below.
    EXPECT_FALSE(JsonUtils::JsonToObject<Named>(""));
    EXPECT_FALSE(JsonUtils::JsonToObject<Named>("null"));
    EXPECT_FALSE(JsonUtils::JsonToObject<Named>("{bad"));
    EXPECT_TRUE(capture->Contains("JSONAOT:JsonToObject result{bad error:"));
    EXPECT_TRUE(capture->Contains("JSONAOT:failed to deserialize json"));

    // A key that the record does not have is ignored and does not make the call fail.
    const auto named = JsonUtils::JsonToObject<Named>(R"({"Name":"n","Count":2,"Other":null})");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Name, "n");
    EXPECT_EQ(named->Count, 2);

    // A text where a number belongs: the library refuses, the mapper converts the text.
    const auto converted = JsonUtils::JsonToObject<Named>(R"({"Name":"n","Count":"5"})");
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->Count, 5);
    // A number out of range fails both ways.
    EXPECT_FALSE(JsonUtils::JsonToObject<std::int8_t>("300"));

    const auto map = JsonUtils::JsonToObject<AnyMap>(R"({"b":1,"a":[2]})");
    ASSERT_TRUE(map);
    // "b" comes first because the map keeps the order of the document.
    EXPECT_EQ(map->begin()->first, "b");
    EXPECT_FALSE(JsonUtils::JsonToObject<AnyMap>("4"));
    // This is the JSON empty string, a valid document, unlike the empty text further up; it is
    // refused because it is not an object.
    EXPECT_FALSE(JsonUtils::JsonToObject<AnyMap>("\"\""));

    capture->Clear();
    // A missing key is no failure: Count keeps its default, and the call returns a record.
    EXPECT_FALSE(JsonUtils::JsonToObject<Named>(R"({"Name":"n"})", true) == std::nullopt);
    EXPECT_TRUE(capture->Has(engine::LogLevel::Info, "JsonToObject forced to execute Plan B"));
}

TEST(JsonUtils, JsonToObjectATarget) {
    engine::ScopedLogCapture capture;
    // The target is checked before any reading starts, which the missing "start jsonmapper" line
    // below confirms.
    EXPECT_FALSE(JsonUtils::JsonToObjectA<Named>(R"({"Name":"n"})", nullptr));
    EXPECT_TRUE(
        capture->Has(engine::LogLevel::Info, "JSONAOT:please initalize target Template first!"));
    EXPECT_FALSE(capture->Contains("start jsonmapper"));

    Named target;
    // Empty text returns false with a line that names the target type, and no exception reaches
    // the caller.
    EXPECT_FALSE(JsonUtils::JsonToObjectA("", &target));
    EXPECT_TRUE(capture->Has(engine::LogLevel::Info,
                             "JSONAOT:json is null or empty when deserializing Named"));
    // A JSON array for a record: the mapper throws and the call reports false.
    EXPECT_FALSE(JsonUtils::JsonToObjectA("[1]", &target));
    EXPECT_TRUE(capture->Contains("JSONAOT:Error happened, show msg:"));
}

TEST(JsonUtils, JsonMapperReports) {
    {
        std::string text = "before";
        // A string target takes the word null as its text, since there is nothing to parse into
        // it. A number target has no such reading, so its report is marked FAILED.
        EXPECT_EQ(JsonUtils::JsonMapper("null", text),
                  "json string is invalid, assign to the target");
        EXPECT_EQ(text, "null");
        int number = 1;
        EXPECT_NE(JsonUtils::JsonMapper("null", number).find("FAILED: json string is invalid"),
                  std::string::npos);
    }
    {
        Named named;
        // An unknown key is named in the report but does not count as a failure: Name is still
        // set, and JsonToObjectA returns true for the same text.
        const std::string report = JsonUtils::JsonMapper(R"({"Name":"x","Size":3})", named);
        EXPECT_NE(report.find("unable to obtain property:Size"), std::string::npos);
        EXPECT_EQ(report.find("FAILED"), std::string::npos);
        EXPECT_EQ(named.Name, "x");
        EXPECT_TRUE(JsonUtils::JsonToObjectA(R"({"Name":"x","Size":3})", &named));
    }
    {
        // The list starts with an element so that the check can tell replacing the content, {1,
        // 2}, from appending to it, {9, 1, 2}.
        std::vector<std::int32_t> list{9};
        EXPECT_EQ(JsonUtils::JsonMapper("[1,2]", list), "parsed as array");
        EXPECT_EQ(list, (std::vector<std::int32_t>{1, 2}));
        // The element that cannot be converted is skipped, the ones around it are kept, and the
        // call still returns true.
        EXPECT_TRUE(JsonUtils::JsonToObjectA("[3,\"x\",4]", &list));
        EXPECT_EQ(list, (std::vector<std::int32_t>{3, 4}));
    }
    {
        Named named;
        // A value that cannot be converted is reported with its text and the property it was meant
        // for; the mapper does not throw for it.
        const std::string report = JsonUtils::JsonMapper(R"({"Count":"many"})", named);
        EXPECT_NE(
            report.find("Unable to parse json data:many to object property:Count\nException:"),
            std::string::npos);
    }
    {
        Named named;
        EXPECT_EQ(JsonUtils::JsonMapper("", named), "target:Named json string : is empty");
        // Broken text is tried first as an object and then as an array, so the report holds two
        // failures in that order.
        const std::string report = JsonUtils::JsonMapper("{oops", named);
        EXPECT_EQ(report.rfind("FAILED: unable to parse the object :{oops and exception:", 0), 0u);
        EXPECT_NE(report.find("\nFAILED: unable to parse the array: {oops and exception:"),
                  std::string::npos);
        // Well-formed JSON of the wrong shape throws instead of being reported, so a direct caller
        // of JsonMapper has to expect JsonMapperError.
        EXPECT_THROW(JsonUtils::JsonMapper("[1]", named), JsonAOT::JsonMapperError);
    }
    {
        std::map<std::string, std::int32_t> counts;
        // Only the entry "b" is dropped; reading continues behind it, so "c" still arrives.
        const std::string report = JsonUtils::JsonMapper(R"({"a":1,"b":"x","c":3})", counts);
        EXPECT_NE(report.find("Exception in Json mapper dictionary:"), std::string::npos);
        EXPECT_EQ(counts, (std::map<std::string, std::int32_t>{{"a", 1}, {"c", 3}}));
    }
}

TEST(JsonUtils, ReadsByTypeDescriptor) {
    engine::ScopedLogCapture capture;
    // The descriptor carries the target type as a value, so this overload needs no template
    // argument and returns its result in a std::any.
    const auto desc = JsonAOT::JsonTypeDesc::Of<Structs::R_SdkConfig>();
    EXPECT_EQ(desc.name, "R_SdkConfig");
    const std::any config = JsonUtils::JsonToObject(R"({"appId":"7"})", desc);
    ASSERT_TRUE(config.has_value());
    // any_cast throws unless it names exactly the stored type, so this also checks which type the
    // descriptor produced.
    EXPECT_EQ(std::any_cast<Structs::R_SdkConfig>(config).appId, "7");
    // A number where a text belongs is refused here and the result stays empty; this overload does
    // not convert it as the mapper does in the templated calls.
    EXPECT_FALSE(JsonUtils::JsonToObject(R"({"appId":7})", desc).has_value());
    EXPECT_TRUE(capture->Contains("JSONAOT:failed to DeSerialize object:"));
}

TEST(JsonUtils, ConvertJsonString) {
    engine::ScopedLogCapture capture;
    // Empty text and null come back unchanged; other valid JSON is laid out again with four blanks
    // for each level.
    EXPECT_EQ(JsonUtils::ConvertJsonString(""), "");
    EXPECT_EQ(JsonUtils::ConvertJsonString("null"), "null");
    EXPECT_EQ(JsonUtils::ConvertJsonString(R"({"a":[1]})"), "{\n    \"a\": [\n        1\n    ]\n}");
    EXPECT_EQ(JsonUtils::ConvertJsonString("{bad"), std::nullopt);
    // The count spans all the calls above, so only the broken text may log an error.
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 1u);
}

using JsonFiles = TempFolderTest;

TEST_F(JsonFiles, WritesAndReadsRecords) {
    // Neither "new" nor "sub" exists yet, so the write has to create both folders before it opens
    // the file.
    const auto path = m_folder / "new" / "sub" / "named.json";
    EXPECT_TRUE(JsonUtils::ObjectToJsonFile(Named{"é", 2}, path));
    const auto read = JsonUtils::JsonFileToObject<Named>(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Name, "é");
    // Writing again replaces the old content.
    EXPECT_TRUE(JsonUtils::ObjectToJsonFile(Named{"b", 1}, path));
    EXPECT_EQ(JsonUtils::JsonFileToObject<Named>(path)->Name, "b");

    // The refusals: no path, no object, no file, and a file without content. Each is reported
    // through the return value and not by an exception.
    EXPECT_FALSE(JsonUtils::ObjectToJsonFile(Named{}, ""));
    EXPECT_FALSE(JsonUtils::ObjectToJsonFile(std::optional<Named>{}, path));
    EXPECT_FALSE(JsonUtils::JsonFileToObject<Named>(m_folder / "missing.json"));
    EXPECT_FALSE(JsonUtils::JsonFileToObject<Named>(Write("empty.json", "")));
}

TEST_F(JsonFiles, BareFileNameGoesToTheCurrentFolder) {
    // The current folder belongs to the whole process, so it is saved here and restored before the
    // first expectation; the result waits in a variable until then.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    // A bare name has no parent folder, so the step that creates folders gets an empty path and
    // must not fail on it.
    const bool written = JsonUtils::ObjectToJsonFile(Named{"here", 1}, "bare.json");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(written);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "bare.json"));
}

TEST(JsonUtils, LogLinesNeverShowCredentials) {
    engine::ScopedLogCapture capture;
    // Forces the fallback writer; the read further down forces the mapper by its argument.
    PlanB planB;
    Structs::C_UserInfo user;
    user.session = "SESSION-SECRET";
    const std::string written = JsonUtils::ObjectToJson(user);
    // The returned text keeps the session, because it is data for the caller; masking concerns the
    // log alone.
    EXPECT_NE(written.find("SESSION-SECRET"), std::string::npos);
    EXPECT_TRUE(JsonUtils::JsonToObject<Structs::C_UserInfo>(written, true));
    // Without this check an empty log would pass the next one without proving anything.
    EXPECT_FALSE(capture->Records().empty());
    EXPECT_FALSE(capture->Contains("SESSION-SECRET"));
}

// Broken or oddly spelled input reaches the log lines of every reading path, and the
// library's own error texts with it.
TEST(JsonUtils, LogLinesOfBadInputShowNoCredential) {
    const std::string_view inputs[] = {
        R"({"\u0073ession":"S3CR3T","Count":"x"})",
        R"({"Name":"a","tok\u0065n":"S3CR3T","Count":[1]})",
        R"({"session":"S3CR3T)",
        R"({"session":"S3CR3T\u12"})",
        R"({"token":S3CR3T})",
        R"({"a":"{\"\\u0073ession\":\"S3CR3T\"}","Count":true})",
    };
    for (std::string_view input : inputs) {
        SCOPED_TRACE(input);
        // A fresh capture for each input, so the check for a non-empty log cannot be met by lines
        // from an earlier one.
        engine::ScopedLogCapture capture;
        (void)JsonUtils::JsonToObject<Named>(input);
        (void)JsonUtils::JsonToObject<Named>(input, true);
        (void)JsonUtils::JsonToObject(input, JsonAOT::JsonTypeDesc::Of<Named>());
        (void)JsonUtils::ConvertJsonString(input);
        EXPECT_FALSE(capture->Records().empty());
        EXPECT_FALSE(capture->Contains("S3CR3T"));
    }
}

// Text nested too deeply for the recursive readers is refused by every reading path, with a
// logged reason; at the limit it reads, and brackets inside strings do not count.
TEST(JsonUtils, TextNestedTooDeeplyIsRefused) {
    // Puts `levels` copies of each bracket text around a 1: two levels of "[" and "]" give [[1]].
    auto nested = [](std::size_t levels, std::string_view open, std::string_view close) {
        std::string text;
        for (std::size_t i = 0; i < levels; ++i) text += open;
        text += "1";
        for (std::size_t i = 0; i < levels; ++i) text += close;
        return text;
    };
    struct Case {
        std::string text;
        bool refused;
    };
    // The limit is 256 levels: 257 is refused and 256 still reads. An opening text such as {"a":[
    // adds two levels at a time, so 50,000 copies nest 100,000 deep. The fifth row has as many
    // brackets inside a string, where they do not nest.
    const Case cases[] = {
        {nested(100'000, "[", "]"), true},
        {nested(100'000, R"({"a":)", "}"), true},
        {nested(50'000, R"({"a":[)", "]}"), true},
        {nested(257, "[", "]"), true},
        {R"({"Name":")" + std::string(100'000, '[') + R"("})", false},
        {nested(256, "[", "]"), false},
    };
    for (const Case& c : cases) {
        // Only the first 16 characters and the length go into the trace, since a text can be
        // hundreds of thousands of characters long.
        SCOPED_TRACE(c.text.substr(0, 16) + "... of " + std::to_string(c.text.size()));
        engine::ScopedLogCapture capture;
        // The four reading paths in turn: the library, the forced mapper, the type descriptor and
        // the re-indenting of ConvertJsonString. They have to agree on the same limit.
        EXPECT_EQ(JsonUtils::JsonToObject<Json>(c.text).has_value(), !c.refused);
        EXPECT_EQ(JsonUtils::JsonToObject<Json>(c.text, true).has_value(), !c.refused);
        EXPECT_EQ(JsonUtils::JsonToObject(c.text, JsonAOT::JsonTypeDesc::Of<Json>()).has_value(),
                  !c.refused);
        EXPECT_EQ(JsonUtils::ConvertJsonString(c.text).has_value(), !c.refused);
        // The reason must be logged for refused texts and must not appear for accepted ones.
        EXPECT_EQ(capture->Contains("nested deeper than 256 levels"), c.refused);
    }
}

}  // namespace
