#pragma once
// Composite formatting: "{0}", "{1}" ... in a format text are replaced by the arguments in order.
//
// A placeholder is "{index[,alignment][:formatString]}": `index` counts from 0; `alignment` pads
// the argument with blanks to that many characters, on the left (a positive width) or on the right
// (a negative one); `formatString` is accepted and ignored, since the arguments are already text.
// "{{" and "}}" stand for single braces. Blanks are allowed after the index and around the width.
//
// The format text may come from outside (a downloaded template): it is only ever read by this
// parser, never handed to a printf-style function, and a malformed one is reported, not thrown:
//
//     const std::string args[] = {"3", "10"};
//     CompositeFormatResult r = CompositeFormat("{0}/{1}", args);   // r.ok(), r.text == "3/10"
//     CompositeFormat("{2}", args).error;  // "the placeholder at 0 names argument 2 of 2"

#include <span>
#include <string>
#include <string_view>

namespace LumoFramework {

struct CompositeFormatResult {
    std::string text;   // the filled text; empty when the format could not be filled
    std::string error;  // why it could not be filled, with the character position; empty if it was
    bool ok() const { return error.empty(); }
};

CompositeFormatResult CompositeFormat(std::string_view format, std::span<const std::string> args);

}  // namespace LumoFramework
