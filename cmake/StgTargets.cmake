# Shared target helpers: warnings, sanitizers, libraries, programs and the
# one-test-executable-per-library rule.

set(STG_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers)

if(STG_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(STG_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# stg_library(<name> [SOURCES ...] [DEPS ...] [WHOLE_ARCHIVE])
# One library per folder; its public headers live in the folder and are included from the
# project root ("engine/core/Log.h"). A folder with no sources yet is an interface target.
# WHOLE_ARCHIVE: every object file of the library is linked into whatever uses it, so that classes
# registered by name (TypeInfo) survive even when no code refers to their file (docs/types.md).
function(stg_library name)
  cmake_parse_arguments(ARG "WHOLE_ARCHIVE" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    set(archive ${name})
    if(ARG_WHOLE_ARCHIVE)
      set(archive ${name}_archive)
    endif()
    add_library(${archive} STATIC ${ARG_SOURCES})
    target_include_directories(${archive} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_compile_options(${archive} PRIVATE ${STG_WARNINGS})
    target_link_libraries(${archive} PUBLIC ${ARG_DEPS})
    if(ARG_WHOLE_ARCHIVE)
      add_library(${name} INTERFACE)
      target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${archive}>")
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(stg::${name} ALIAS ${name})
endfunction()

# stg_program(<name> SOURCES ... DEPS ...)
# An executable of the project's own code, with its warnings, linked to DEPS; the programs, and
# the test and benchmark programs below.
function(stg_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${STG_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# stg_test(<name> SOURCES ... DEPS ... [LABELS ...] [ENVIRONMENT ...])
# One GoogleTest executable per library; each test case becomes its own ctest entry.
function(stg_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;ENVIRONMENT" ${ARGN})
  stg_program(${name} SOURCES ${ARG_SOURCES}
    DEPS ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(props TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# stg_bench(<name> SOURCES ... DEPS ...)
# A Google Benchmark program; it may compare with a baseline through bench/support/Compare.h.
function(stg_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  stg_program(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} bench_support benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY STG_BENCHMARKS ${name})
endfunction()
