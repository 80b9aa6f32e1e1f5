# What keeps a full build short: precompiled headers and the sources kept out of
# unity batches. Applied to every target once all of them are declared.
include(${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/UnityBuild.cmake)

function(_pelmo_collect_targets dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _pelmo_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# A Debug build that also makes the fuzzers (the test script's native build)
# compiles the code they fuzz at -O1, as libFuzzer's own builds do: at -O0 a run
# of a few seconds gets through a fifth of the inputs. The test code (a target
# linking GoogleTest) stays at -O0; each side's precompiled header is compiled
# as its users are.
function(_pelmo_optimize_fuzzed_code target)
  if(NOT PELMO_FUZZ OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  _pelmo_links_gtest(${target} test_code)
  if(NOT test_code)
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# A build whose test code is compiled at another optimisation than the code it
# tests (PELMO_TEST_CODE_OPTIMIZATION: -O1 in the test script's Windows build,
# where -O2 buys the test programs nothing but compile time; the program they
# drive and the libraries they test keep theirs). The precompiled headers of the
# test code are compiled as their users are, or the compiler could not use them.
set(PELMO_TEST_CODE_OPTIMIZATION "" CACHE STRING
    "Optimisation flag for test code only (a target linking GoogleTest); empty keeps the build type's")

function(_pelmo_optimize_test_code target)
  if(NOT PELMO_TEST_CODE_OPTIMIZATION)
    return()
  endif()
  _pelmo_links_gtest(${target} test_code)
  if(test_code)
    target_compile_options(${target} PRIVATE ${PELMO_TEST_CODE_OPTIMIZATION})
  endif()
endfunction()

function(pelmo_speed_up_targets)
  _pelmo_collect_targets(${PROJECT_SOURCE_DIR} targets)
  pelmo_make_precompiled_headers()
  foreach(owner pelmo_pch_standard pelmo_pch_standard_tests
                pelmo_pch_framework pelmo_pch_framework_tests)
    if(TARGET ${owner})
      _pelmo_optimize_fuzzed_code(${owner})
      _pelmo_optimize_test_code(${owner})
    endif()
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      pelmo_apply_unity_exclusions(${target})
      pelmo_use_precompiled_headers(${target})
      _pelmo_optimize_fuzzed_code(${target})
      _pelmo_optimize_test_code(${target})
    endif()
  endforeach()
endfunction()
