# Runs protoc over every schema file. Called by the build with PROTOC, PROTOBUF_INCLUDE,
# SCHEMA_DIR and OUT_DIR.
#
# Two imports are unused on purpose: the envelope file imports any.proto and the logout request
# imports PlatformType.proto. The native SDK's descriptors list them as dependencies, so they
# stay; protoc's warnings about exactly those two are dropped, every other line is shown.
file(GLOB schema_files RELATIVE "${SCHEMA_DIR}" "${SCHEMA_DIR}/*.proto")
list(SORT schema_files)

set(include_args -I "${SCHEMA_DIR}")
foreach(dir IN LISTS PROTOBUF_INCLUDE)
  list(APPEND include_args -I "${dir}")
endforeach()

execute_process(
  COMMAND "${PROTOC}" ${include_args} "--cpp_out=${OUT_DIR}" ${schema_files}
  WORKING_DIRECTORY "${SCHEMA_DIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)

set(expected_warnings
  "NeboMessageBase.proto:[0-9]+:[0-9]+: warning: Import google/protobuf/any.proto is unused\\."
  "ReqLogoutData.proto:[0-9]+:[0-9]+: warning: Import PlatformType.proto is unused\\.")

string(REPLACE "\n" ";" lines "${output}${errors}")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  set(expected FALSE)
  foreach(pattern IN LISTS expected_warnings)
    if(line MATCHES "^${pattern}$")
      set(expected TRUE)
    endif()
  endforeach()
  if(NOT expected)
    message("${line}")
  endif()
endforeach()

if(NOT result EQUAL 0)
  message(FATAL_ERROR "protoc failed (${result})")
endif()
