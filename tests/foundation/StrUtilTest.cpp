/*
 * Pins down how numbered placeholders in text are parsed and filled, and how the joining, naming,
 * path and case helpers treat odd input. Most tests walk a table of cases and compare exact
 * results, with the input added to the failure output so a broken row can be found. The template
 * parser is driven two ways: the lenient way through ReplaceText, which keeps bad spots as text,
 * and the strict way through GetStrChunk with true, which throws. The tests on bad names read
 * their results partly from the log, so the capture has to exist before the calls.
 */
#include "foundation/StrUtil.h"

#include "engine/core/Log.h"
#include "foundation/NameUtility.h"

#include <gtest/gtest.h>

namespace {

using namespace LumoFramework;
using engine::LogLevel;

// Placeholder numbers count from 1, so {text2} takes the second value. Doubled braces give one
// literal brace and the result is not scanned again: "{{text1}}" ends as "{text1}", not as "3".
TEST(StrUtil, ReplaceText) {
    struct Case {
        const char* text;
        std::vector<std::string> values;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"Lv {text1} / {text2}", {"3", "9"}, "Lv 3 / 9"},
        {"{{text1}}", {"3"}, "{text1}"},
        {"a}}b{{c", {}, "a}b{c"},
        {"{text3} of {text1}", {"3", "9"}, "{text3} of 3"},  // no value: kept as written
        {"{name1} {text1}", {"x"}, "{name1} x"},             // another key word: kept
        {"{text1}{text1}{text2}", {"a", "b"}, "aab"},
        {"{text12}", std::vector<std::string>(12, "v"), "v"},
        {"等级{text1}级", {"5"}, "等级5级"},
        {"{text255}", {"x"}, "{text255}"},
        {"{text256} and {text1}", {"x"}, "{text256} and x"},  // above 255: literal text
        {"{text99999999999}", {"x"}, "{text99999999999}"},
        {"", {"x"}, ""},
        {"plain", {"x"}, "plain"},
        // a lead byte without its continuation bytes is one character of its own
        {"\xC3{text1}", {"v"}, "\xC3v"},
        {"\xE4\xBB{text1}", {"v"}, "\xE4\xBBv"},
        {"\xF0\x9F\x98{text1}", {"v"}, "\xF0\x9F\x98v"},
        {"{text1}\xC3", {"v"}, "v\xC3"},
        {"\xC3\xA9{text1}\x80", {"v"}, "\xC3\xA9v\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrUtil::ReplaceText(c.text, c.values), c.expected);
    }
    // The key word is the caller's choice here. With "name" as the key, {name2} takes "b" and
    // {text1} becomes the foreign placeholder that is kept.
    EXPECT_EQ(StrUtil::ReplaceKeyToValue("{name2}{text1}", "name", {"a", "b"}), "b{text1}");
}

TEST(StrUtil, GetStrChunkSplitsTextAndPlaceholders) {
    // Number 0 marks a chunk of plain text. It can't clash with a placeholder, because those start
    // at 1 and a leading 0 is refused by the strict parser.
    EXPECT_EQ(StrUtil::GetStrChunk("Lv {text1}!", true),
              (std::vector<StrChunk>{{"Lv ", 0}, {"text", 1}, {"!", 0}}));
    // A placeholder at the start still gets its (empty) text chunk in front.
    EXPECT_EQ(StrUtil::GetStrChunk("{ab255}", true), (std::vector<StrChunk>{{"", 0}, {"ab", 255}}));
    // An empty template gives no chunks at all, not one empty text chunk.
    EXPECT_TRUE(StrUtil::GetStrChunk("", true).empty());
}

// Malformed templates: what the lenient parser keeps as text, and what the strict one throws.
TEST(StrUtil, MalformedTemplates) {
    struct Case {
        const char* text;
        // What ReplaceText returns for the template.
        const char* lenient;
        // The whole message of the strict parser's exception, compared character by character, so
        // a change of wording or punctuation breaks the test.
        const char* strictMessage;
    };
    // Text that ends inside a placeholder loses its open brace but keeps the letters read so far:
    // "a{b1" gives "ab1". A wrong character in the middle keeps the brace too. The index in the
    // message counts from 0: in "a}b" it is 2, the character after the brace, since only there is
    // the brace known to be single. In the last row 格 is character 2 although it starts at byte 4.
    const std::vector<Case> cases = {
        {"a{b", "ab", "没有正确结束, state=ReadKey"},
        {"a{b1", "ab1", "没有正确结束, state=ReadIndex"},
        {"a{", "a", "没有正确结束, state=ReadyReadKey"},
        {"{A}x", "{A}x", "text={A}x, index=1, chr='A', 此处只能出现小写英文字符"},
        {"{a-}x", "{a-}x", "text={a-}x, index=2, chr='-', 此处只能出现小写英文或1-9的数字"},
        {"{a0}x", "{a0}x", "text={a0}x, index=2, chr='0', 此处只能出现小写英文或1-9的数字"},
        {"{a1x}y", "{a1x}y", "text={a1x}y, index=3, chr='x', 0-9的数字或'}'"},
        {"a}b", "a}b", "text=a}b, index=2, chr='b'：此处只能出现'}'"},
        // A lone "}" at the very end is dropped, like a lone "{".
        {"a}", "a", "没有正确结束, state=Escape"},
        // Positions count characters, not bytes.
        {"价{格1}x", "价{格1}x", "text=价{格1}x, index=2, chr='格', 此处只能出现小写英文字符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The value "v" is on offer but appears in no expected text, which shows that a malformed
        // placeholder is not filled by accident.
        EXPECT_EQ(StrUtil::ReplaceText(c.text, {"v"}), c.lenient);
        try {
            StrUtil::GetStrChunk(c.text, true);
            // Reached only when the strict parse returns normally. An exception of another type
            // passes the catch below and fails the test through the framework.
            ADD_FAILURE() << "no failure raised";
        } catch (const TemplateFormatError& error) {
            EXPECT_EQ(std::string(error.what()), c.strictMessage);
        }
    }
}

// The lenient parse keeps every malformed spot as text; a long template full of them is filled
// in one pass (the strict parse's message, which quotes the template, is not built for each).
TEST(StrUtil, ATemplateFullOfMalformedSpotsIsFilledInOnePass) {
    constexpr std::size_t kSpots = 2'000'000;
    std::string text;
    text.reserve(kSpots * 3 + 8);
    // Even turns add two bytes and odd turns three, so the spots take 5,000,000 bytes and the
    // space reserved above is more than enough. The last turn is odd, hence the "a}b" just before
    // the final value.
    for (std::size_t i = 0; i < kSpots; ++i) text += i % 2 == 0 ? "{A" : "a}b";
    text += "{text1}";
    const std::string filled = StrUtil::ReplaceText(text, {"v"});
    // The seven bytes of {text1} shrink to the single "v": 5,000,007 bytes go in and 5,000,001
    // come out.
    EXPECT_EQ(filled.size(), text.size() - 6);
    EXPECT_EQ(filled.substr(0, 5), "{Aa}b");
    EXPECT_TRUE(filled.ends_with("a}bv"));
}

TEST(StrUtil, StrictIndexAbove255ThrowsItsOwnFailure) {
    // 255 is the highest number a placeholder may have. Going past it has its own exception type
    // in the strict parse, while the lenient one takes the spot as text.
    EXPECT_THROW(StrUtil::GetStrChunk("{text256}", true), TemplateIndexOverflowError);
    EXPECT_NO_THROW(StrUtil::GetStrChunk("{text256}", false));
}

// A failed parse leaves nothing behind for the next one.
TEST(StrUtil, FailureIsFollowedByACleanParse) {
    // The parse gets through a text chunk and a whole placeholder before it fails at "A". Chunks
    // left over from it would show up in front of "x" in the next result.
    EXPECT_THROW(StrUtil::GetStrChunk("before {text1} then {A", true), TemplateFormatError);
    EXPECT_EQ(StrUtil::GetStrChunk("x{text2}", true),
              (std::vector<StrChunk>{{"x", 0}, {"text", 2}}));
    EXPECT_EQ(StrUtil::ReplaceText("{text1}", {"ok"}), "ok");
}

TEST(StrUtil, ConcatJoinsTextAndNumbers) {
    EXPECT_EQ(StrUtil::Concat("Group", "|", "Key"), "Group|Key");
    // A char is joined as a character, not as its number, and -0.5 is written without padding
    // zeros: "a", "b", "12", "-0.5" and "7" run together.
    EXPECT_EQ(StrUtil::Concat(std::string("a"), 'b', 12, -0.5, 7u), "ab12-0.57");
    const std::vector<std::string> parts{"x", "", "yz"};
    EXPECT_EQ(StrUtil::Concat(parts), "xyz");
}

TEST(StrUtil, NamesPathsAndCase) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // Underscores go and the letter after each run of them is raised, as is the first letter.
    // Digits stay, so "a1_b" becomes "A1B".
    for (const Case& c : std::vector<Case>{{"panel_main_view", "PanelMainView"},
                                           {"__a__b", "AB"},
                                           {"a1_b", "A1B"},
                                           {"Already", "Already"},
                                           {"", ""}}) {
        EXPECT_EQ(StrUtil::FormatName(c.input), c.expected) << c.input;
    }

    struct PathCase {
        const char* path;
        const char* extension;
        const char* expected;
    };
    // Only a dot after the last slash or backslash starts an extension. "dir.v2/file" has its dot
    // in the folder name, so ".png" is added rather than put in place of ".v2/file". The new
    // extension may come with or without its dot.
    for (const PathCase& c :
         std::vector<PathCase>{{"a/b.c.txt", "json", "a/b.c.json"},
                               {"file", ".png", "file.png"},
                               {"dir.v2/file", "png", "dir.v2/file.png"},
                               {"dir.v2\\file.bmp", ".png", "dir.v2\\file.png"}}) {
        EXPECT_EQ(StrUtil::ReplacePathExtension(c.path, c.extension), c.expected) << c.path;
    }

    EXPECT_EQ(StrUtil::ToLower("AbC-Z"), "abc-z");
    // Only ASCII letters are lowered; Ä stays as it is.
    EXPECT_EQ(StrUtil::ToLower("ÄB"), "Äb");
    EXPECT_EQ(StrUtil::ToLower(""), "");
}

TEST(NameUtility, BindingNameChecks) {
    struct Case {
        const char* name;
        bool component;
        bool data;
        bool event;
        bool ui;
    };
    // The checks are case sensitive and need the "u_" in front: "u_com" and "ComButton" both fail
    // all four.
    const std::vector<Case> cases = {
        {"u_ComButton", true, false, false, false},  {"u_DataLevel", false, true, false, false},
        {"u_EventClick", false, false, true, false}, {"u_UIItem", false, false, false, true},
        {"u_com", false, false, false, false},       {"", false, false, false, false},
        {"ComButton", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameUtility::CheckComponentName(c.name), c.component);
        EXPECT_EQ(NameUtility::CheckDataName(c.name), c.data);
        EXPECT_EQ(NameUtility::CheckEventName(c.name), c.event);
        EXPECT_EQ(NameUtility::CheckUIName(c.name), c.ui);
    }
}

TEST(NameUtility, QualifiedAndCapitalisedNames) {
    // Besides the "(Clone)" marks, the space, the hyphen and the non-ASCII character are dropped
    // as well.
    EXPECT_EQ(NameUtility::GetQualifiedName("u_ComButton (Clone)"), "u_ComButton");
    EXPECT_EQ(NameUtility::GetQualifiedName("a-b(Clone)(Clone)c名"), "abc");

    struct Case {
        const char* name;
        uint32_t index;
        const char* expected;
    };
    // The name is cleaned before the index is applied: "x y(Clone)" becomes "xy", and index 1 then
    // points at "y". Where the character is no letter, as the underscore in "_name" or the digit
    // in "a1c", an "A" takes its place.
    for (const Case& c : std::vector<Case>{{"_name", 0, "Aname"},
                                           {"abc", 1, "aBc"},
                                           {"aBc", 1, "aBc"},
                                           {"a1c", 1, "aAc"},
                                           {"x y(Clone)", 1, "xY"}}) {
        EXPECT_EQ(NameUtility::ToUpperByIndex(c.name, c.index), c.expected) << c.name;
    }
    EXPECT_EQ(NameUtility::ToFirstUpper("title"), "Title");
    // The letter raised is the one right after "u_Com", here the "t" of "title".
    EXPECT_EQ(NameUtility::ChangeToBigName("u_Comtitle", "Com"), "u_ComTitle");
}

TEST(NameUtility, BadNamesAreLoggedAndReturnedUnchanged) {
    engine::ScopedLogCapture capture;
    EXPECT_EQ(NameUtility::ToUpperByIndex("abc", 5), "abc");
    EXPECT_TRUE(capture->Has(LogLevel::Error, "替换后名称长度不符 abc 长度:3 < 5"));
    EXPECT_EQ(NameUtility::ToUpperByIndex("", 0), "");
    EXPECT_EQ(NameUtility::ChangeToBigName("", "Com"), "");
    // One error each for the index past the end and the two empty names. The count must be taken
    // before the next call, which logs an error of its own.
    EXPECT_EQ(capture->Count(LogLevel::Error), 3u);
    EXPECT_TRUE(capture->Has(LogLevel::Error, "名字是空的 无法判断 请检查"));
    EXPECT_EQ(NameUtility::ChangeToBigName("x_Comtitle", "Com"), "x_Comtitle");
    EXPECT_TRUE(capture->Has(LogLevel::Error, "当前命名 不符合 u_Com 规范 无法检查是否大写"));
}

}  // namespace
