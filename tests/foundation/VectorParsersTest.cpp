/*
 * Fixes which texts turn into vectors, rectangles and quaternions, and how each parser reports the
 * rest. TryParse answers false for a wrong shape and resets its output, while Parse throws. They
 * differ on a piece that is no number: the vector parsers throw even from TryParse, but the
 * rectangle's returns false. The quaternion parser checks no shape and has several kinds of
 * exception.
 */
#include "foundation/VectorParsers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Quaternion;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using LumoFramework::FormatError;
using LumoFramework::QuaternionExtensions;
using LumoFramework::RectExtensions;
using LumoFramework::Vector2Extensions;
using LumoFramework::Vector3Extensions;
using LumoFramework::Vector4Extensions;

// Compares the whole message, where EXPECT_THROW would only look at the type. Exceptions of
// another type pass through and fail the test.
template <class F>
void ExpectFormatError(F&& parse, const std::string& message) {
    try {
        parse();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const FormatError& e) {
        EXPECT_EQ(e.what(), message);
    }
}

// Stands for the three ways out of the vector TryParse: true, false and a thrown FormatError.
enum class Outcome { Parsed, WrongShape, NotANumber };

struct Vector3Case {
    std::string text;
    Outcome outcome;
    // Zero when the shape is wrong; not looked at when the parse throws.
    Vector3 expected;
};

TEST(Vector3TryParse, ReadsThreeNumbersInParentheses) {
    // Blanks and tabs around a piece are allowed, and so are a plus sign, an exponent and a
    // missing leading zero: "2e1" reads as 20 and ".5" as 0.5. The pieces are counted before they
    // are read, so "(1,5, 2, 3)" has four and fails on shape.
    const std::vector<Vector3Case> cases = {
        {"(1, 2, 3)", Outcome::Parsed, {1, 2, 3}},
        {"(1.00, -2.50, 3.25)", Outcome::Parsed, {1, -2.5f, 3.25f}},
        {"( +1 ,2e1,\t.5 )", Outcome::Parsed, {1, 20, 0.5f}},
        {"(1, 2)", Outcome::WrongShape, {}},
        {"(1, 2, 3, 4)", Outcome::WrongShape, {}},
        {"1, 2, 3", Outcome::WrongShape, {}},
        {"(1, 2, 3", Outcome::WrongShape, {}},
        {"()", Outcome::WrongShape, {}},
        {"(", Outcome::WrongShape, {}},
        {"", Outcome::WrongShape, {}},
        // A well-shaped text with a piece that is no number is an error, not a false.
        {"(1, 2, x)", Outcome::NotANumber, {}},
        {"(1, , 3)", Outcome::NotANumber, {}},
        {"(1, 2, 3 4)", Outcome::NotANumber, {}},
        {"(1,5, 2, 3)", Outcome::WrongShape, {}},   // a decimal comma splits the number
        {"(1e99, 2, 3)", Outcome::NotANumber, {}},  // beyond a float's range
    };
    for (const Vector3Case& c : cases) {
        // The nines make it visible that a failed parse overwrites the output with zero instead of
        // leaving it alone.
        Vector3 v{9, 9, 9};
        if (c.outcome == Outcome::NotANumber) {
            EXPECT_THROW(Vector3Extensions::TryParse(c.text, v), FormatError) << c.text;
            continue;
        }
        EXPECT_EQ(Vector3Extensions::TryParse(c.text, v), c.outcome == Outcome::Parsed) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST(VectorTryParse, TwoAndFourComponentsFollowTheSameRules) {
    Vector2 v2{9, 9};
    EXPECT_TRUE(Vector2Extensions::TryParse("(1.5, -2)", v2));
    EXPECT_EQ(v2, Vector2(1.5f, -2));
    // The output still holds (1.5, -2) from the parse before, so the zero afterwards comes from
    // this failed call.
    EXPECT_FALSE(Vector2Extensions::TryParse("(1, 2, 3)", v2));
    EXPECT_EQ(v2, Vector2::zero);

    Vector4 v4{9, 9, 9, 9};
    EXPECT_TRUE(Vector4Extensions::TryParse("(1, 2, 3, 4)", v4));
    EXPECT_EQ(v4, Vector4(1, 2, 3, 4));
    EXPECT_FALSE(Vector4Extensions::TryParse("(1, 2, 3)", v4));
    EXPECT_EQ(v4, Vector4::zero);
    EXPECT_THROW(Vector4Extensions::TryParse("(1, 2, 3, w)", v4), FormatError);
}

TEST(VectorParse, ReadsTheEnginesTextFormAndRejectsOtherShapes) {
    // These numbers are exact in binary and have at most two decimals, so they come back from text
    // equal and not just close.
    EXPECT_EQ(Vector3Extensions::Parse(Vector3(1, 2.5f, -3).ToString()), Vector3(1, 2.5f, -3));
    EXPECT_EQ(Vector2Extensions::Parse(Vector2(0.25f, 4).ToString()), Vector2(0.25f, 4));
    EXPECT_EQ(Vector4Extensions::Parse("(1, 2, 3, 4)"), Vector4(1, 2, 3, 4));
    ExpectFormatError([] { Vector3Extensions::Parse("(1, 2)"); },
                      "The string (1, 2) can not convert to Vector3.");
    EXPECT_THROW(Vector2Extensions::Parse("1, 2"), FormatError);
    EXPECT_THROW(Vector4Extensions::Parse("(1, 2, 3, x)"), FormatError);
}

struct RectCase {
    std::string text;
    bool parsed;
    Rect expected;
};

TEST(RectTryParse, ReadsOnlyTheEnginesTextForm) {
    // The separators must match exactly, with one space after each comma, so
    // "(x:1,y:2,width:3,height:4)" fails. Blanks around a number are fine, as in "x: 1 ,". Nothing
    // may follow the closing parenthesis, not even a space.
    const std::vector<RectCase> cases = {
        {Rect(1.5f, -2, 300, 40.25f).ToString(), true, {1.5f, -2, 300, 40.25f}},
        {"(x:1, y:2, width:3, height:4)", true, {1, 2, 3, 4}},
        {"(x: 1 , y:2, width:3, height:4)", true, {1, 2, 3, 4}},
        {"(x:1,y:2,width:3,height:4)", false, {}},
        {"(x:1, y:2, width:3)", false, {}},
        {"(x:a, y:2, width:3, height:4)", false, {}},
        {"(x:1, y:2, width:3, height:)", false, {}},
        {"x:1, y:2, width:3, height:4", false, {}},
        {"(x:1, y:2, width:3, height:4) ", false, {}},
        {"(x:1, y:2, width:3, height:4\n)", false, {}},
        // A repeated separator splits at its last place, so the third part holds the first
        // ", height:" and is no number.
        {"(x:1, y:2, width:3, height:4, height:5)", false, {}},
        {"", false, {}},
    };
    for (const RectCase& c : cases) {
        Rect r{9, 9, 9, 9};
        // A piece that is no number gives false here, as in "(x:a, ...", where the vector parsers
        // would throw.
        EXPECT_EQ(RectExtensions::TryParse(c.text, r), c.parsed) << c.text;
        EXPECT_EQ(r, c.expected) << c.text;
    }
}

TEST(RectTryParse, AVeryLongTextIsRejectedWithoutDeepRecursion) {
    // A matcher that went one call deeper per character would need a million nested calls for this
    // text and could run out of stack.
    std::string text = "(x:";
    text.append(1'000'000, ',');
    text += ")";
    Rect r;
    EXPECT_FALSE(RectExtensions::TryParse(text, r));
}

TEST(RectParse, NamesTheTextItCannotConvert) {
    EXPECT_EQ(RectExtensions::Parse("(x:0.00, y:0.00, width:1.00, height:1.00)"), Rect(0, 0, 1, 1));
    ExpectFormatError([] { RectExtensions::Parse("abc"); },
                      "The string abc can not convert to Rect.");
}

TEST(QuaternionParse, ReadsFourNumbersBetweenTheFirstAndLastCharacter) {
    const Quaternion q = QuaternionExtensions::Parse("(0.1, 0.2, 0.3, 0.9)");
    // 0.1 and the others have no exact binary form, so the comparison allows a tiny rounding
    // difference.
    EXPECT_FLOAT_EQ(q.x, 0.1f);
    EXPECT_FLOAT_EQ(q.y, 0.2f);
    EXPECT_FLOAT_EQ(q.z, 0.3f);
    EXPECT_FLOAT_EQ(q.w, 0.9f);
    // No shape check: any enclosing characters, and pieces after the fourth are ignored.
    const Quaternion r = QuaternionExtensions::Parse("[1,2,3,4,5]");
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.w, 4.0f);

    // A single character can't be both the first and the last, which is an invalid argument. Three
    // pieces fail when the fourth is wanted. "()" holds one empty piece, and it is reported as a
    // bad number, not as too few pieces.
    EXPECT_THROW(QuaternionExtensions::Parse("("), std::invalid_argument);
    EXPECT_THROW(QuaternionExtensions::Parse("(1, 2, 3)"), std::out_of_range);
    EXPECT_THROW(QuaternionExtensions::Parse("()"), FormatError);
    EXPECT_THROW(QuaternionExtensions::Parse("(1, x, 3, 4)"), FormatError);
}

}  // namespace
