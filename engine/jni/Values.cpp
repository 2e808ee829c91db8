/*
 * Carries text and arrays across the JNI boundary in both directions. Outgoing text goes straight
 * to NewStringUTF when a scan shows that its bytes already equal their modified UTF-8; otherwise
 * it is decoded to UTF-16 units first. Incoming text is read as modified UTF-8 and redone through
 * UTF-16 only if it holds a NUL or a surrogate. The array functions build on these text
 * conversions and on shared checks of length and runtime class. Nothing is kept between calls, and
 * JNI calls that can raise are followed by TakeException before further work in the JVM.
 */
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/jni/Jvm.h"
#include "engine/jni/Values.h"

namespace engine::jni {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one code point at `pos` and advances past it; ill-formed bytes give U+FFFD and
// advance past the longest prefix that could have begun a well-formed sequence.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    // The caller must ensure `pos < text.size()`. The cast matters because a signed char would
    // make bytes from 0x80 up negative and pass them off as ASCII.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t code = 0;
    char32_t min = 0;
    // `min` is the smallest value that needs this length. C0 and C1 are left out since they could
    // only encode values below 0x80, and F5 to FF since they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, code = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, code = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, code = lead & 0x07, min = 0x10000;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i) {
        // A missing or wrong continuation byte is not consumed, so the next call reads it as a
        // lead: in C3 41 the 41 still comes out as "A".
        if (pos >= text.size() || !IsContinuation(static_cast<unsigned char>(text[pos]))) {
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    // Byte patterns alone let bad values through: E0 80 80 decodes to 0, below its `min` of 0x800,
    // ED A0 80 to the surrogate D800, and F4 90 80 80 to 0x110000.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
    return code;
}

// Writes the shortest form, for example U+00E9 as C3 A9. It doesn't check for surrogates or values
// past U+10FFFF; Utf16ToUtf8 has to keep them out.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Must pass before a size is cast to jsize, which is signed and could turn a larger count
// negative.
bool FitsJavaLength(std::size_t size, std::string_view what) {
    if (size <= static_cast<std::size_t>(std::numeric_limits<jsize>::max())) return true;
    Log::Error("JNI: " + std::string(what) + " too long for Java (" + std::to_string(size) + ")");
    return false;
}

// The environment for reading `array`; null when there is none, or no array of `type` (logged).
JNIEnv* EnvForArray(jobject array, const char* type, std::string_view reader) {
    // A null array is an ordinary "no value" and is not logged, unlike an object of the wrong
    // class.
    if (array == nullptr) return nullptr;
    JNIEnv* env = Env();
    if (env != nullptr && !detail::IsInstanceOf(env, array, type)) {
        Log::Error("JNI: " + std::string(reader) + " of an object that is no " + type);
        return nullptr;
    }
    return env;
}

}  // namespace

namespace detail {

std::vector<jchar> Utf8ToUtf16(std::string_view utf8) {
    std::vector<jchar> out;
    // Enough for any input: one to three bytes give one unit, four bytes give two, and each
    // replacement uses up at least one byte.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = DecodeUtf8(utf8, pos);
        if (code >= 0x10000) {
            // Splits the 20 bits left after the subtraction: U+1F600 becomes 0xF600, whose upper
            // ten bits 0x3D give D83D and lower ten 0x200 give DE00.
            code -= 0x10000;
            out.push_back(static_cast<jchar>(0xD800 + (code >> 10)));
            out.push_back(static_cast<jchar>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<jchar>(code));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const jchar* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t unit = text[i];
        // `i + 1 < length` comes before the reads of the next unit, so a high surrogate at the
        // very end counts as lone.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Reverses the split in Utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra increment skips the low half.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

namespace {

// Through UTF-16, for texts whose modified UTF-8 is not their UTF-8.
std::string ToUtf8Exactly(JNIEnv* env, jstring text, jsize length) {
    std::vector<jchar> units(static_cast<std::size_t>(length));
    env->GetStringRegion(text, 0, length, units.data());
    if (TakeException(env, "JNI: GetStringRegion")) return {};
    return Utf16ToUtf8(units.data(), units.size());
}

}  // namespace

bool IsModifiedUtf8Alike(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    const auto continuation = [bytes](std::size_t at) { return (bytes[at] & 0xC0) == 0x80; };
    const auto word = [bytes](std::size_t at) {
        std::uint64_t eight;
        // Copied with memcpy because `at` can be any offset, while a direct 64-bit read would need
        // alignment.
        std::memcpy(&eight, bytes + at, 8);
        return eight;
    };
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            // Modified UTF-8 writes NUL as C0 80, and a raw zero byte would end the text early in
            // NewStringUTF.
            if (lead == 0) return false;
            ++i;
            // Then eight ASCII bytes at a time: no high bit, and no zero byte.
            while (i + 8 <= size) {
                const std::uint64_t w = word(i);
                const bool ascii = (w & 0x8080808080808080ull) == 0;
                // Subtracting 1 from a zero byte borrows and sets its high bit, while `~w` keeps
                // only bytes whose high bit was clear before. A word that fails either test is
                // left to the outer loop, which decides byte by byte.
                const bool noZero = ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) == 0;
                if (!ascii || !noZero) break;
                i += 8;
            }
        } else if (lead >= 0xE0 && lead < 0xF0) {
            // Shortest form (after E0 at least A0) and no surrogates (after ED below A0).
            if (i + 2 >= size || !continuation(i + 1) || !continuation(i + 2)) return false;
            // E0 9F BF would be an overlong U+07FF, and ED A0 80 the surrogate U+D800.
            if ((lead == 0xE0 && bytes[i + 1] < 0xA0) || (lead == 0xED && bytes[i + 1] >= 0xA0)) {
                return false;
            }
            i += 3;
            // Then two three-byte characters at a time (most of a CJK text), leads other than E0
            // and ED, which the test above takes one at a time. Little-endian: the first byte is
            // the lowest.
            if constexpr (std::endian::native == std::endian::little) {
                // Reads eight bytes but judges and consumes six; the mask ignores the top two.
                // Fewer than eight remaining bytes go through the single-character path.
                while (i + 8 <= size) {
                    const std::uint64_t w = word(i);
                    if ((w & 0x0000C0C0F0C0C0F0ull) != 0x00008080E08080E0ull) break;
                    const unsigned first = w & 0xFF;
                    const unsigned second = (w >> 24) & 0xFF;
                    if (first == 0xE0 || first == 0xED || second == 0xE0 || second == 0xED) break;
                    i += 6;
                }
            }
        } else if (lead >= 0xC2 && lead < 0xE0) {
            if (i + 1 >= size || !continuation(i + 1)) return false;
            i += 2;
        } else {
            return false;  // a stray or overlong byte, or a character outside the basic plane
        }
    }
    return true;
}

jstring NewJavaString(JNIEnv* env, std::string_view utf8, bool terminated) {
    // A text too long in bytes may still fit in UTF-16 units, since three bytes can make one unit,
    // so it falls through to the conversion instead of failing here.
    if (utf8.size() <= static_cast<std::size_t>(std::numeric_limits<jsize>::max()) &&
        IsModifiedUtf8Alike(utf8)) {
        jstring text = nullptr;
        if (terminated) {
            // Reads up to the first NUL. The scan above has ruled out one inside the text, so the
            // whole text is taken, provided `terminated` is true of the memory.
            text = env->NewStringUTF(utf8.data());
        } else {
            // A view may end in the middle of a larger buffer; the copy supplies the NUL that
            // NewStringUTF stops at.
            std::string copy(utf8);
            text = env->NewStringUTF(copy.c_str());
        }
        // Null only when it failed, with an exception pending.
        if (text == nullptr) TakeException(env, "JNI: NewString");
        return text;
    }
    std::vector<jchar> units = Utf8ToUtf16(utf8);
    if (!FitsJavaLength(units.size(), "text")) return nullptr;
    jstring text = env->NewString(units.data(), static_cast<jsize>(units.size()));
    if (TakeException(env, "JNI: NewString")) return nullptr;
    return text;
}

std::string ToUtf8(JNIEnv* env, jstring text) {
    if (text == nullptr) return {};
    const jsize length = env->GetStringLength(text);
    // Past this many characters the modified UTF-8 might not fit a jsize.
    if (length > std::numeric_limits<jsize>::max() / 3) return ToUtf8Exactly(env, text, length);
    const jsize modifiedLength = env->GetStringUTFLength(text);
    // Room for the NUL that the JVM may write after the bytes.
    std::string out(static_cast<std::size_t>(modifiedLength) + 1, '\0');
    // The range is counted in UTF-16 units, though the output is in bytes, hence `length` and not
    // `modifiedLength`.
    env->GetStringUTFRegion(text, 0, length, out.data());
    if (TakeException(env, "JNI: GetStringRegion")) return {};
    out.resize(static_cast<std::size_t>(modifiedLength));
    // As many bytes as characters: all ASCII, since NUL takes two. Otherwise the modified UTF-8
    // differs from UTF-8 only by NUL (C0 80) and surrogates (ED A0..BF ..), which need the exact
    // conversion.
    if (modifiedLength == length) return out;
    const char* const begin = out.data();
    const std::size_t size = out.size();
    // C0 can only be the start of an encoded NUL here, as continuation bytes lie between 80 and
    // BF.
    if (std::memchr(begin, 0xC0, size) != nullptr) return ToUtf8Exactly(env, text, length);
    // ED alone proves nothing: it also leads U+D000 to U+D7FF, such as U+D55C as ED 95 9C. Only a
    // second byte from A0 up marks a surrogate, so the search goes on past the others.
    for (const void* found = std::memchr(begin, 0xED, size); found != nullptr;) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
        if (at + 1 < size && static_cast<unsigned char>(begin[at + 1]) >= 0xA0) {
            return ToUtf8Exactly(env, text, length);
        }
        found = std::memchr(begin + at + 1, 0xED, size - at - 1);
    }
    return out;
}

}  // namespace detail

JLocal NewString(std::string_view utf8) {
    JNIEnv* env = Env();
    return env ? JLocal(detail::NewJavaString(env, utf8)) : JLocal();
}

std::string ToString(jstring text) {
    JNIEnv* env = Env();
    if (env == nullptr || text == nullptr) return {};
    // The static type jstring proves nothing about the object behind the reference, so its class
    // is checked before the string functions touch it.
    if (!detail::IsInstanceOf(env, text, "java/lang/String")) {
        Log::Error("JNI: ToString of an object that is no String");
        return {};
    }
    return detail::ToUtf8(env, text);
}

JLocal NewByteArray(std::span<const std::uint8_t> bytes) {
    JLocal array = NewByteArray(bytes.size());
    // The overload by size has already checked the length and reported any failure. The region
    // matches the new array exactly, so it can't be out of bounds.
    if (array && !bytes.empty()) {
        Env()->SetByteArrayRegion(static_cast<jbyteArray>(array.get()), 0,
                                  static_cast<jsize>(bytes.size()),
                                  reinterpret_cast<const jbyte*>(bytes.data()));
    }
    return array;
}

JLocal NewByteArray(std::size_t size) {
    JNIEnv* env = Env();
    if (env == nullptr || !FitsJavaLength(size, "byte array")) return {};
    JLocal array(env->NewByteArray(static_cast<jsize>(size)));
    if (TakeException(env, "JNI: NewByteArray")) return {};
    return array;
}

std::optional<std::vector<std::uint8_t>> ToBytes(jobject array) {
    JNIEnv* env = EnvForArray(array, "[B", "ToBytes");
    // Null, a wrong class and a missing environment all end here with no value, whereas an empty
    // Java array gives an empty vector.
    if (env == nullptr) return std::nullopt;
    auto bytes = static_cast<jbyteArray>(array);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(env->GetArrayLength(bytes)));
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(out.size()),
                            reinterpret_cast<jbyte*>(out.data()));
    if (TakeException(env, "JNI: GetByteArrayRegion")) return std::nullopt;
    return out;
}

JLocal NewStringArray(std::span<const std::string> items) {
    JNIEnv* env = Env();
    if (env == nullptr || !FitsJavaLength(items.size(), "string array")) return {};
    JLocal stringClass(env->FindClass("java/lang/String"));
    if (TakeException(env, "JNI: FindClass java.lang.String")) return {};
    // Elements start as null and are filled one by one below. A failure on the way gives up the
    // whole array, so callers never see a partly filled one.
    JLocal array(env->NewObjectArray(static_cast<jsize>(items.size()),
                                     static_cast<jclass>(stringClass.get()), nullptr));
    if (TakeException(env, "JNI: NewObjectArray")) return {};
    for (std::size_t i = 0; i < items.size(); ++i) {
        JLocal item(detail::NewJavaString(env, items[i]));
        // Empty only on failure: an empty text still yields a Java string object.
        if (!item) return {};
        env->SetObjectArrayElement(static_cast<jobjectArray>(array.get()), static_cast<jsize>(i),
                                   item.get());
        if (TakeException(env, "JNI: SetObjectArrayElement")) return {};
    }
    return array;
}

std::optional<std::vector<std::string>> ToStrings(jobject array) {
    JNIEnv* env = EnvForArray(array, "[Ljava/lang/String;", "ToStrings");
    if (env == nullptr) return std::nullopt;
    auto items = static_cast<jobjectArray>(array);
    const jsize length = env->GetArrayLength(items);
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        JLocal item(env->GetObjectArrayElement(items, i));
        if (TakeException(env, "JNI: GetObjectArrayElement")) return std::nullopt;
        // The array's class was checked above, so an element is a String or null and the cast
        // needs no check of its own. A text that can't be read becomes empty, which keeps indexes
        // in step with the Java array.
        out.push_back(detail::ToUtf8(env, static_cast<jstring>(item.get())));
    }
    return out;
}

}  // namespace engine::jni
