#pragma once
// Read first by every C++ file of the ThreadSanitizer build that can see the protobuf headers
// (the build force-includes it there, nowhere else).
//
// The system's protobuf library is built without ThreadSanitizer, and its map_field.h gives
// MapFieldBase two extra members when __SANITIZE_THREAD__ is set. Code built with the macro and
// the library would then disagree on where every map field keeps its data, and the first map
// touched through reflection crashes. So that header is read once here with the macro hidden.
// The C++ library's own race-detector configuration is read before, with the macro in place.

#include <cstddef>

#pragma push_macro("__SANITIZE_THREAD__")
#undef __SANITIZE_THREAD__
#include <google/protobuf/map_field.h>
#pragma pop_macro("__SANITIZE_THREAD__")
