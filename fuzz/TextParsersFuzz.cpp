// Fuzzes the foundation's text parsers. The first byte chooses one; the rest is the text.
//   - numbers: a text that reads as a number reads again, as the same number, from the text
//     the number writes as;
//   - lists: the pieces joined with the separator give the text again;
//   - vectors and rectangles: a text that reads writes as a text that reads as the same values;
//   - text templates: the lenient parse never throws, the strict one throws a template failure
//     or agrees with it, and the chunks written back as a template read as the same chunks.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/StrConv.h"
#include "foundation/StrUtil.h"
#include "foundation/VectorParsers.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace LumoFramework;

template <class T>
void Number(std::string_view text) {
    T value{};
    if (!StrConv::ToNumber(text, value)) {
        stg_fuzz::Check(value == T{}, "a text that is no number gives zero");
        return;
    }
    std::string written;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return;  // written as "inf" and "nan", which are no numbers
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        written.assign(buffer, end);
    } else {
        written = std::to_string(value);
    }
    T again{};
    stg_fuzz::Check(StrConv::ToNumber(written, again) && again == value,
                    "a number reads back from its text");
}

void List(std::string_view text) {
    for (std::string_view separator :
         {StrConv::ArrSplitLv1, StrConv::ArrSplitLv2, std::string_view("::")}) {
        std::vector<std::string> pieces;
        stg_fuzz::Check(StrConv::ToArr<std::string>(text, separator, pieces, nullptr),
                        "a list always reads");
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) joined += separator;
            joined += pieces[i];
        }
        stg_fuzz::Check(joined == text, "the pieces of a list join to its text");
        const std::vector<std::int32_t> numbers = StrConv::ToArr<std::int32_t>(text, separator);
        stg_fuzz::Check(numbers.size() == pieces.size(), "a list of numbers has a value per piece");
    }
}

std::string FloatText(float value) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

bool Same(float a, float b) {
    return a == b;
}

void Vectors(std::string_view text) {
    engine::Vector2 v2;
    bool read = false;
    try {
        read = Vector2Extensions::TryParse(text, v2);
    } catch (const FormatError&) {
        // a component that is no number, in a text of the right shape
    }
    if (read && std::isfinite(v2.x) && std::isfinite(v2.y)) {
        engine::Vector2 again;
        stg_fuzz::Check(Vector2Extensions::TryParse(
                            "(" + FloatText(v2.x) + ", " + FloatText(v2.y) + ")", again) &&
                            Same(again.x, v2.x) && Same(again.y, v2.y),
                        "a vector reads back from its text");
    }
    try {
        engine::Vector3 v3;
        (void)Vector3Extensions::TryParse(text, v3);
        engine::Vector4 v4;
        (void)Vector4Extensions::TryParse(text, v4);
        (void)QuaternionExtensions::Parse(text);
    } catch (const std::invalid_argument&) {
        // FormatError, and the documented failures of the quaternion parser
    } catch (const std::out_of_range&) {
    }
    engine::Rect rect;
    if (RectExtensions::TryParse(text, rect) && std::isfinite(rect.x) && std::isfinite(rect.y) &&
        std::isfinite(rect.width) && std::isfinite(rect.height)) {
        engine::Rect again;
        const std::string written = "(x:" + FloatText(rect.x) + ", y:" + FloatText(rect.y) +
                                    ", width:" + FloatText(rect.width) +
                                    ", height:" + FloatText(rect.height) + ")";
        stg_fuzz::Check(RectExtensions::TryParse(written, again) && Same(again.x, rect.x) &&
                            Same(again.y, rect.y) && Same(again.width, rect.width) &&
                            Same(again.height, rect.height),
                        "a rectangle reads back from its text");
    }
}

std::string Template(const std::vector<StrChunk>& chunks) {
    std::string text;
    for (const StrChunk& chunk : chunks) {
        if (chunk.KeyIndex != 0) {
            text += "{" + chunk.TextOrKey + std::to_string(chunk.KeyIndex) + "}";
            continue;
        }
        for (char c : chunk.TextOrKey) {
            text += c;
            if (c == '{' || c == '}') text += c;
        }
    }
    return text;
}

void Templates(std::string_view text) {
    const std::vector<StrChunk> lenient = StrUtil::GetStrChunk(text, false);
    try {
        stg_fuzz::Check(StrUtil::GetStrChunk(text, true) == lenient,
                        "a strict parse that succeeds agrees with the lenient one");
    } catch (const TemplateFormatError&) {
    }
    stg_fuzz::Check(StrUtil::GetStrChunk(Template(lenient), true) == lenient,
                    "the chunks written as a template read as the same chunks");
    (void)StrUtil::ReplaceText(text, {"a", "b", "c"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<stg_fuzz::Chosen> input = stg_fuzz::ChooseByFirstByte(data, size);
    if (!input) return 0;
    const std::string_view text = input->rest;
    switch (input->form % 9) {
        case 0: Number<std::int32_t>(text); break;
        case 1: Number<std::uint16_t>(text); break;
        case 2: Number<std::int64_t>(text); break;
        case 3: Number<std::uint64_t>(text); break;
        case 4: Number<float>(text); break;
        case 5: Number<double>(text); break;
        case 6: List(text); break;
        case 7: Vectors(text); break;
        default: Templates(text); break;
    }
    return 0;
}
