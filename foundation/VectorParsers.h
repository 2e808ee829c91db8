#pragma once
// Text to vectors, rectangles and rotations, in the engine's text forms: "(1.00, 2.00)" for
// vectors and rotations, "(x:0.00, y:0.00, width:1.00, height:1.00)" for rectangles. Numbers
// are read by StrConv::ToNumber ("C" rules: a '.' decimal point, no thousands separators, white
// space around each number allowed).
//
// Failures, as game code expects of these helpers:
// - The vector `TryParse` forms are false (with the zero vector) for a text of the wrong shape,
//   but throw FormatError for a component that is no number.
// - The rectangle `TryParse` never throws.
// - `Parse` throws FormatError where `TryParse` is false.
// - `QuaternionExtensions::Parse` checks no shape: a text shorter than two characters throws
//   std::invalid_argument, fewer than four components std::out_of_range, a component that is
//   no number FormatError; components after the fourth are ignored.

#include <stdexcept>
#include <string_view>

#include "engine/core/Math.h"

namespace LumoFramework {

// A text that is not in the form a parser reads.
class FormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class Vector2Extensions {
public:
    Vector2Extensions() = delete;
    static bool TryParse(std::string_view text, engine::Vector2& v);
    static engine::Vector2 Parse(std::string_view text);
};

class Vector3Extensions {
public:
    Vector3Extensions() = delete;
    static bool TryParse(std::string_view text, engine::Vector3& v);
    static engine::Vector3 Parse(std::string_view text);
};

class Vector4Extensions {
public:
    Vector4Extensions() = delete;
    static bool TryParse(std::string_view text, engine::Vector4& v);
    static engine::Vector4 Parse(std::string_view text);
};

class RectExtensions {
public:
    RectExtensions() = delete;
    // The whole text as "(x:X, y:Y, width:W, height:H)"; false with the zero rectangle for any
    // other text, including one whose four parts are not all numbers.
    static bool TryParse(std::string_view text, engine::Rect& rect);
    // Throws FormatError "The string {text} can not convert to Rect." where TryParse is false.
    static engine::Rect Parse(std::string_view text);
};

class QuaternionExtensions {
public:
    QuaternionExtensions() = delete;
    // "(x, y, z, w)".
    static engine::Quaternion Parse(std::string_view text);
};

}  // namespace LumoFramework
