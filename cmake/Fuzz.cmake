# Fuzz targets for the parsers of untrusted bytes (disk structures, snapshots,
# the signature database, markup). One source defines LLVMFuzzerTestOneInput.
#
# In the `fuzz` preset (clang, PELMO_FUZZ=ON) each target is a libFuzzer binary
# that tools/run-fuzz.sh runs for a bounded time. In every other native build the
# same source is linked with a small driver that feeds it fixed seeds and random
# inputs, and runs as an ordinary test under the sanitizers.
#
#   pelmo_add_fuzz_target(NAME <name>_fuzzer SOURCES <files...> [LIBS <targets...>] [CRAFTED])
#
# Seed inputs of a target (hostile files met in the wild, kept small) live in
# tests/fuzz/corpus/<name>_fuzzer: the fuzzer starts from them, and every other
# native build runs the target over them as a test of its own. CRAFTED: the target
# is seeded as well with the crafted files of the preview (tables of millions of
# cells, a line of 5 MB, picture headers foreseeing seconds: too large to keep),
# which preview/tests/scripts/write_crafted_files.py writes at test time into
# <build>/crafted-seeds/<name>_fuzzer, as tools/run-fuzz.sh does for the fuzzer.

add_custom_target(all_fuzzers)
set(PELMO_FUZZ_DRIVER ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/FuzzDriverMain.cpp)
set(PELMO_FUZZ_SEEDS ${CMAKE_CURRENT_LIST_DIR}/../tests/fuzz/corpus)
set(PELMO_CRAFTED_FILES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../preview/tests/scripts/write_crafted_files.py)

function(pelmo_add_fuzz_target)
  cmake_parse_arguments(FUZZ "CRAFTED" "NAME" "SOURCES;LIBS" ${ARGN})
  if(WIN32)
    return()
  endif()
  if(PELMO_FUZZ)
    add_executable(${FUZZ_NAME} ${FUZZ_SOURCES})
    target_link_options(${FUZZ_NAME} PRIVATE -fsanitize=fuzzer)
    add_dependencies(all_fuzzers ${FUZZ_NAME})
  else()
    add_executable(${FUZZ_NAME} ${FUZZ_SOURCES} ${PELMO_FUZZ_DRIVER})
    add_test(NAME ${FUZZ_NAME}_smoke COMMAND ${FUZZ_NAME})
    file(GLOB seeds CONFIGURE_DEPENDS ${PELMO_FUZZ_SEEDS}/${FUZZ_NAME}/*)
    list(FILTER seeds EXCLUDE REGEX "README")
    if(seeds)
      add_test(NAME ${FUZZ_NAME}_seeds COMMAND ${FUZZ_NAME} ${seeds})
    endif()
    if(FUZZ_CRAFTED)
      if(NOT TEST make_crafted_fuzz_seeds)
        add_test(NAME make_crafted_fuzz_seeds
                 COMMAND python3 ${PELMO_CRAFTED_FILES_SCRIPT} --seeds ${CMAKE_BINARY_DIR}/crafted-seeds)
        set_tests_properties(make_crafted_fuzz_seeds PROPERTIES FIXTURES_SETUP crafted_fuzz_seeds)
      endif()
      add_test(NAME ${FUZZ_NAME}_crafted_seeds COMMAND ${FUZZ_NAME} ${CMAKE_BINARY_DIR}/crafted-seeds/${FUZZ_NAME})
      set_tests_properties(${FUZZ_NAME}_crafted_seeds PROPERTIES FIXTURES_REQUIRED crafted_fuzz_seeds)
    endif()
  endif()
  target_link_libraries(${FUZZ_NAME} PRIVATE pelmo_engine ${FUZZ_LIBS})
endfunction()
