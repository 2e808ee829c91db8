#pragma once
// Java strings and arrays to and from C++ values, on the calling thread.
//
// Text is UTF-8 on the C++ side and UTF-16 in Java. The JVM's own conversion speaks "modified
// UTF-8", which writes NUL and characters outside the basic plane differently and lets ill-formed
// bytes through; it is used only for texts where it gives exactly what the conversion of this
// layer gives (no NUL, no character outside the basic plane, well-formed), since it saves a copy.
// Any other text is converted here, so that NUL characters and characters outside the basic plane
// survive. Ill-formed input (bad UTF-8 bytes, lone surrogates) becomes U+FFFD.
//
// Failures (no VM, out of memory in the JVM, a reference of the wrong kind) are logged and give
// an empty handle or no value.

#include <jni.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/jni/Refs.h"

namespace engine::jni {

JLocal NewString(std::string_view utf8);
// The text of a Java string; empty for null.
std::string ToString(jstring text);

JLocal NewByteArray(std::span<const std::uint8_t> bytes);
// A zero-filled array of `size` bytes (for Java methods that fill a buffer).
JLocal NewByteArray(std::size_t size);
// A copy of a Java byte array; no value for null.
std::optional<std::vector<std::uint8_t>> ToBytes(jobject array);

JLocal NewStringArray(std::span<const std::string> items);
// A copy of a Java String[]; null elements become empty texts; no value for a null array.
std::optional<std::vector<std::string>> ToStrings(jobject array);

namespace detail {
std::vector<jchar> Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(const jchar* text, std::size_t length);
// Whether `utf8` is well-formed UTF-8 of characters U+0001 to U+FFFF only: then its modified
// UTF-8 is the same bytes.
bool IsModifiedUtf8Alike(std::string_view utf8);
// The same conversions with an explicit environment (native methods have one at hand).
// `terminated`: a NUL byte follows the text in memory (a std::string's data), so that the JVM can
// read it in place.
jstring NewJavaString(JNIEnv* env, std::string_view utf8, bool terminated = false);
std::string ToUtf8(JNIEnv* env, jstring text);
}  // namespace detail

}  // namespace engine::jni
