# Fuzz targets for the parsers of untrusted bytes (disk structures, snapshots,
# the signature database, markup). One source defines LLVMFuzzerTestOneInput.
#
# With PELMO_FUZZ=ON (clang) each target is a libFuzzer binary that
# tools/run-fuzz.sh runs for a bounded time. In every native build with tests
# the same sources are also linked with a small driver that feeds them fixed
# seeds and random inputs, and run as an ordinary test under the sanitizers:
# <name>_smoke and <name>_seeds. In a build with both (the test script's native
# build) that driven copy is <name>_driven, and the sources are compiled once.
#
#   pelmo_add_fuzz_target(NAME <name>_fuzzer SOURCES <files...> [LIBS <targets...>]
#                         [INCLUDES <directories...>])
#
# Seed inputs of a target (hostile files met in the wild, kept small) live in
# tests/fuzz/corpus/<name>_fuzzer: the fuzzer starts from them, and the driven
# copy runs over them as a test of its own.

add_custom_target(all_fuzzers)
set(PELMO_FUZZ_DRIVER ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/FuzzDriverMain.cpp)
set(PELMO_FUZZ_SEEDS ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/corpus)

function(pelmo_add_fuzz_target)
  cmake_parse_arguments(FUZZ "" "NAME" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(WIN32)
    return()
  endif()
  set(input ${FUZZ_NAME}_input)
  add_library(${input} OBJECT ${FUZZ_SOURCES})
  target_include_directories(${input} PRIVATE ${FUZZ_INCLUDES})
  target_link_libraries(${input} PUBLIC pelmo_engine ${FUZZ_LIBS})

  set(driven ${FUZZ_NAME})
  if(PELMO_FUZZ)
    add_executable(${FUZZ_NAME} $<TARGET_OBJECTS:${input}>)
    target_link_libraries(${FUZZ_NAME} PRIVATE pelmo_engine ${FUZZ_LIBS})
    target_link_options(${FUZZ_NAME} PRIVATE -fsanitize=fuzzer)
    add_dependencies(all_fuzzers ${FUZZ_NAME})
    if(NOT PELMO_BUILD_TESTS)
      return()
    endif()
    set(driven ${FUZZ_NAME}_driven)
  endif()
  add_executable(${driven} $<TARGET_OBJECTS:${input}> ${PELMO_FUZZ_DRIVER})
  target_link_libraries(${driven} PRIVATE pelmo_engine ${FUZZ_LIBS})
  add_test(NAME ${FUZZ_NAME}_smoke COMMAND ${driven})
  file(GLOB seeds CONFIGURE_DEPENDS ${PELMO_FUZZ_SEEDS}/${FUZZ_NAME}/*)
  list(FILTER seeds EXCLUDE REGEX "README")
  if(seeds)
    add_test(NAME ${FUZZ_NAME}_seeds COMMAND ${driven} ${seeds})
  endif()
endfunction()
