/*
 * Parses small XML texts into a localization dictionary and checks both the lookups and the log. A
 * parse adds the strings of one language to what the dictionary already holds, and a lookup that
 * finds nothing returns the key itself, so a missing string shows up as its own identifier. Parse
 * failures do not reach the caller: they end as a single warning that quotes the text. The
 * captured log grows over a test, so a test that counts warnings for several texts has to clear it
 * in between.
 */
#include "launcher/StgLocalizationDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

using engine::SystemLanguage;

constexpr SystemLanguage kSimplified = SystemLanguage::ChineseSimplified;

// The dictionary with the log captured while it parses.
class DictionaryTest : public ::testing::Test {
protected:
    // Calls within one test fill the same dictionary, so later texts add to or replace earlier
    // strings.
    void Parse(const std::string& text, SystemLanguage language = kSimplified) {
        m_dictionary.ParseDictionary(text, language);
    }
    std::vector<std::string> Warnings() {
        // The texts are copied out of the log, so the result stays valid when the log is cleared.
        std::vector<std::string> warnings;
        for (const engine::LogRecord& record : m_log.sink().Records()) {
            if (record.level == engine::LogLevel::Warning) warnings.push_back(record.text);
        }
        return warnings;
    }
    // The one warning of a failed parse of `text`.
    void ExpectParseWarning(const std::string& text) {
        const std::vector<std::string> warnings = Warnings();
        // Counts from the start of the test or the last Clear(), so a second failed parse without
        // a Clear() would break this check.
        ASSERT_EQ(warnings.size(), 1u);
        // The reason given by the parser is left open: only the text before it and the closing
        // quote and full stop are fixed. For "not xml" the line has to begin with: Can not parse
        // dictionary 'not xml' with exception '
        const std::string prefix = "Can not parse dictionary '" + text + "' with exception '";
        const std::string& warning = warnings.front();
        EXPECT_EQ(warning.substr(0, prefix.size()), prefix);
        // Demands at least one character of reason between the quotes, and also keeps the substr
        // below within the string.
        ASSERT_GT(warning.size(), prefix.size() + 2);
        EXPECT_EQ(warning.substr(warning.size() - 2), "'.");
    }

    StgLocalizationDictionary m_dictionary;
    engine::ScopedLogCapture m_log;
};

TEST_F(DictionaryTest, ReadsTheStringsOfTheLanguage) {
    // The text begins right behind the opening delimiter, because an XML declaration is allowed
    // only at the very start of a document.
    Parse(R"xml(<?xml version="1.0" encoding="utf-8"?>
<Dictionaries>
  <!-- launcher texts -->
  <Dictionary Language="ChineseTraditional">
    <String Key="TID_TIPS" Value="提示(繁)"/>
    <String Key="TID_ONLY_TRADITIONAL" Value="繁"/>
  </Dictionary>
  <Dictionary Language="ChineseSimplified">
    <String Key="TID_TIPS" Value="提示"/>
    <Note Key="TID_NOTE" Value="not a string"/>
    <String Key="TID_UNPACKING" Value="解压中 {0}"/>
    <String Key="TID_ESCAPED" Value="a &amp; b &lt;c&gt; &quot;d&quot;"/>
  </Dictionary>
  <Other Language="ChineseSimplified"><String Key="TID_OTHER" Value="x"/></Other>
</Dictionaries>)xml");
    EXPECT_TRUE(Warnings().empty());
    // Where a string must not be found, the expected text equals the key, which is how GetString
    // reports a miss.
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"TID_TIPS", "提示"},
        {"TID_UNPACKING", "解压中 {0}"},  // placeholders are filled by the caller
        {"TID_ESCAPED", "a & b <c> \"d\""},
        {"TID_ONLY_TRADITIONAL", "TID_ONLY_TRADITIONAL"},  // another language's string
        {"TID_NOTE", "TID_NOTE"},                          // not a String element
        {"TID_OTHER", "TID_OTHER"},                        // not under a Dictionary
        {"TID_RETRY", "TID_RETRY"},                        // missing: the identifier itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(m_dictionary.GetString(c.key), c.text);
    }
}

TEST_F(DictionaryTest, ALaterStringOfTheSameKeyWinsAcrossDictionaries) {
    // Covers both ways a key can repeat: TID_A within one Dictionary and TID_B across two of the
    // same language. Neither counts as an error.
    Parse(R"xml(<Dictionaries>
  <Dictionary Language="ChineseSimplified">
    <String Key="TID_A" Value="first"/>
    <String Key="TID_A" Value="second"/>
    <String Key="TID_B" Value="b1"/>
  </Dictionary>
  <Dictionary Language="ChineseSimplified"><String Key="TID_B" Value="b2"/></Dictionary>
</Dictionaries>)xml");
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(m_dictionary.GetString("TID_A"), "second");
    EXPECT_EQ(m_dictionary.GetString("TID_B"), "b2");
}

TEST_F(DictionaryTest, TheLanguageNameMustMatchExactly) {
    // The first two names differ from the real one only in letter case and in a trailing space, so
    // a comparison that folds case or trims would return "lower" or "space".
    const std::string text = R"xml(<Dictionaries>
  <Dictionary Language="chinesesimplified"><String Key="TID_A" Value="lower"/></Dictionary>
  <Dictionary Language="ChineseSimplified "><String Key="TID_A" Value="space"/></Dictionary>
  <Dictionary Language="Japanese"><String Key="TID_A" Value="ja"/></Dictionary>
</Dictionaries>)xml";
    Parse(text);
    EXPECT_EQ(m_dictionary.GetString("TID_A"), "TID_A");
    // The same text read for another language fills the gap the first parse left, so the miss
    // above came from the language names and not from the strings.
    Parse(text, SystemLanguage::Japanese);
    EXPECT_EQ(m_dictionary.GetString("TID_A"), "ja");
}

TEST_F(DictionaryTest, AnEmptyValueIsStoredAsAnEmptyText) {
    Parse(R"xml(<Dictionaries><Dictionary Language="ChineseSimplified">
<String Key="TID_EMPTY" Value=""/></Dictionary></Dictionaries>)xml");
    EXPECT_TRUE(Warnings().empty());
    // A missing key would return "TID_EMPTY", so this tells a stored empty text from no text.
    EXPECT_EQ(m_dictionary.GetString("TID_EMPTY"), "");
}

TEST_F(DictionaryTest, AStringWithoutValueStopsTheParseAndKeepsWhatCameBefore) {
    // The XML itself is well formed; the missing Value is what fails. Strings are stored while the
    // text is being read, so those before the broken one stay and those after it are never
    // reached.
    const std::string text = R"xml(<Dictionaries><Dictionary Language="ChineseSimplified">
<String Key="TID_BEFORE" Value="before"/>
<String Key="TID_BROKEN"/>
<String Key="TID_AFTER" Value="after"/>
</Dictionary></Dictionaries>)xml";
    Parse(text);
    ExpectParseWarning(text);
    EXPECT_EQ(m_dictionary.GetString("TID_BEFORE"), "before");
    EXPECT_EQ(m_dictionary.GetString("TID_BROKEN"), "TID_BROKEN");
    EXPECT_EQ(m_dictionary.GetString("TID_AFTER"), "TID_AFTER");
}

TEST_F(DictionaryTest, MalformedDictionariesLogTheWarningWithTheWholeText) {
    // The texts fail at different stages: some are not well-formed XML, others parse as XML but
    // lack a required root or attribute. Both kinds must end in the same form of warning.
    const std::string texts[] = {
        "",
        "not xml",
        "<Dictionaries><Dictionary Language=\"ChineseSimplified\">",  // never closed
        "<Dictionaries></Dictionary>",
        "<Dictionaries><String Key=TID_A Value=\"a\"/></Dictionaries>",  // unquoted attribute
        "<Other/>",                                                      // no root Dictionaries
        "<Dictionaries/><Dictionaries/>",                                // two roots
        "<Dictionaries><Dictionary><String Key=\"TID_A\" Value=\"a\"/></Dictionary>"
        "</Dictionaries>",  // a Dictionary without Language
        "<Dictionaries><Dictionary Language=\"ChineseSimplified\">"
        "<String Value=\"a\"/></Dictionary></Dictionaries>",  // a String without Key
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // ExpectParseWarning accepts exactly one warning, so those of earlier texts have to go
        // first.
        m_log->Clear();
        Parse(text);
        ExpectParseWarning(text);
    }
}

TEST_F(DictionaryTest, AWarningOfOneParseLeavesTheStringsOfAnEarlierOne) {
    Parse(R"xml(<Dictionaries><Dictionary Language="ChineseSimplified">
<String Key="TID_TIPS" Value="提示"/></Dictionary></Dictionaries>)xml");
    // A failed parse must not empty the dictionary before it starts reading.
    Parse("<broken");
    EXPECT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(m_dictionary.GetString("TID_TIPS"), "提示");
}

TEST_F(DictionaryTest, AddRawStringStoresReplacesAndTakesAMissingValueAsEmpty) {
    EXPECT_TRUE(m_dictionary.AddRawString("TID_A", std::string_view("a")));
    EXPECT_EQ(m_dictionary.GetString("TID_A"), "a");
    // Replacing returns true just as adding does, so the result does not tell a caller whether the
    // key was new.
    EXPECT_TRUE(m_dictionary.AddRawString("TID_A", std::string_view("b")));
    EXPECT_EQ(m_dictionary.GetString("TID_A"), "b");
    // A missing value overwrites "b" with an empty text. Had it removed the entry, the lookup
    // would return "TID_A".
    EXPECT_TRUE(m_dictionary.AddRawString("TID_A", std::nullopt));
    EXPECT_EQ(m_dictionary.GetString("TID_A"), "");
}

}  // namespace
