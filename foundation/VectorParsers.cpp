#include "foundation/VectorParsers.h"

#include <array>
#include <cstddef>
#include <string>
#include <tuple>

#include "foundation/StrConv.h"

namespace LumoFramework {

namespace {

// Calls `piece` with each part of `text` between commas, in order, and returns their number.
template <class F>
std::size_t ForEachPiece(std::string_view text, F&& piece) {
    std::size_t count = 0;
    for (;;) {
        const std::size_t comma = text.find(',');
        piece(count, text.substr(0, comma));
        ++count;
        if (comma == std::string_view::npos) return count;
        text.remove_prefix(comma + 1);
    }
}

float StrictFloat(std::string_view piece) {
    float value = 0.0f;
    if (!StrConv::ToNumber(piece, value)) {
        throw FormatError("\"" + std::string(piece) + "\" is not a number");
    }
    return value;
}

// "(a, b, ...)" with exactly N numbers into `out`; false for another shape, FormatError for a
// piece that is no number.
template <std::size_t N>
bool TryParseTuple(std::string_view text, std::array<float, N>& out) {
    out.fill(0.0f);
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    const std::string_view inner = text.substr(1, text.size() - 2);
    if (ForEachPiece(inner, [](std::size_t, std::string_view) {}) != N) return false;
    ForEachPiece(inner,
                 [&](std::size_t i, std::string_view piece) { out[i] = StrictFloat(piece); });
    return true;
}

[[noreturn]] void ThrowNotConvertible(std::string_view text, std::string_view typeName) {
    throw FormatError("The string " + std::string(text) + " can not convert to " +
                      std::string(typeName) + ".");
}

// A vector of N components, as the N floats of its text.
template <std::size_t N, class V>
bool TryParseVector(std::string_view text, V& v) {
    std::array<float, N> c{};
    const bool ok = TryParseTuple(text, c);
    v = ok ? std::apply([](auto... component) { return V{component...}; }, c) : V{};
    return ok;
}

template <std::size_t N, class V>
V ParseVector(std::string_view text, std::string_view typeName) {
    V v;
    if (!TryParseVector<N>(text, v)) ThrowNotConvertible(text, typeName);
    return v;
}

// The parts of "(x:A, y:B, width:C, height:D)", as the pattern
// ^\(x:(.*), y:(.*), width:(.*), height:(.*)\)$ splits them: each group as long as the ones
// after it allow, so a separator repeated inside a part splits at its last occurrence. Found by
// searching from the end rather than by a regular expression, in time linear in the text.
bool SplitRectText(std::string_view text, std::array<std::string_view, 4>& parts) {
    constexpr std::string_view kHead = "(x:";
    constexpr std::string_view kY = ", y:";
    constexpr std::string_view kWidth = ", width:";
    constexpr std::string_view kHeight = ", height:";
    constexpr auto npos = std::string_view::npos;
    // The pattern's '.' takes anything but a line break.
    if (text.find('\n') != npos) return false;
    if (!text.starts_with(kHead) || !text.ends_with(')')) return false;
    const std::string_view inner = text.substr(kHead.size(), text.size() - kHead.size() - 1);
    const std::size_t h = inner.rfind(kHeight);
    if (h == npos || h < kWidth.size()) return false;
    const std::size_t w = inner.rfind(kWidth, h - kWidth.size());
    if (w == npos || w < kY.size()) return false;
    const std::size_t y = inner.rfind(kY, w - kY.size());
    if (y == npos) return false;
    parts[0] = inner.substr(0, y);
    parts[1] = inner.substr(y + kY.size(), w - y - kY.size());
    parts[2] = inner.substr(w + kWidth.size(), h - w - kWidth.size());
    parts[3] = inner.substr(h + kHeight.size());
    return true;
}

}  // namespace

bool Vector2Extensions::TryParse(std::string_view text, engine::Vector2& v) {
    return TryParseVector<2>(text, v);
}
engine::Vector2 Vector2Extensions::Parse(std::string_view text) {
    return ParseVector<2, engine::Vector2>(text, "Vector2");
}

bool Vector3Extensions::TryParse(std::string_view text, engine::Vector3& v) {
    return TryParseVector<3>(text, v);
}
engine::Vector3 Vector3Extensions::Parse(std::string_view text) {
    return ParseVector<3, engine::Vector3>(text, "Vector3");
}

bool Vector4Extensions::TryParse(std::string_view text, engine::Vector4& v) {
    return TryParseVector<4>(text, v);
}
engine::Vector4 Vector4Extensions::Parse(std::string_view text) {
    return ParseVector<4, engine::Vector4>(text, "Vector4");
}

bool RectExtensions::TryParse(std::string_view text, engine::Rect& rect) {
    rect = engine::Rect::zero;
    std::array<std::string_view, 4> parts;
    if (!SplitRectText(text, parts)) return false;
    std::array<float, 4> n{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!StrConv::ToNumber(parts[i], n[i])) return false;
    }
    rect = engine::Rect{n[0], n[1], n[2], n[3]};
    return true;
}

engine::Rect RectExtensions::Parse(std::string_view text) {
    engine::Rect rect;
    if (!TryParse(text, rect)) ThrowNotConvertible(text, "Rect");
    return rect;
}

engine::Quaternion QuaternionExtensions::Parse(std::string_view text) {
    if (text.size() < 2) {
        throw std::invalid_argument("a rotation text needs at least its two parentheses");
    }
    std::array<float, 4> c{};
    const std::size_t count =
        ForEachPiece(text.substr(1, text.size() - 2), [&](std::size_t i, std::string_view piece) {
            if (i < c.size()) c[i] = StrictFloat(piece);
        });
    if (count < c.size()) {
        throw std::out_of_range("a rotation text needs four components, it has " +
                                std::to_string(count));
    }
    return engine::Quaternion{c[0], c[1], c[2], c[3]};
}

}  // namespace LumoFramework
