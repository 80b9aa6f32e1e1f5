# GoogleTest suites that need no display and no process of their own per case.
#
#   pelmo_add_unit_tests(<target> [EACH_CASE] [TEST_PREFIX p] [TEST_FILTER f] [WORKING_DIRECTORY d]
#                        [PROPERTIES ...] [DISCOVERY_MODE ...] [DISCOVERY_TIMEOUT ...])
#
# The suite runs as one test in one process; the cases it ran, passed and failed
# are in its XML report under test-results/, and a failing case is named in the
# test's output. A process of its own per case would cost more than most cases
# take: under Wine each start costs a good part of a second, and natively, under
# the sanitizers, a start of these executables costs a fifth of a second of CPU
# (the engine's 365 cases: 73 s one process each, 7 s in one). A suite that
# hangs fails at its timeout instead of holding the run. EACH_CASE keeps a
# process per case natively for a suite whose cases are long and many, so that
# they spread over the cores instead of making one long test.
include(GoogleTest)

set(PELMO_UNIT_SUITE_TIMEOUT 60)
# Natively the sanitizers slow the suites over real images several times over.
set(PELMO_NATIVE_UNIT_SUITE_TIMEOUT 600)

function(pelmo_add_unit_tests target)
  if(NOT CMAKE_CROSSCOMPILING AND "EACH_CASE" IN_LIST ARGN)
    list(REMOVE_ITEM ARGN EACH_CASE)
    gtest_discover_tests(${target} ${ARGN})
    return()
  endif()
  cmake_parse_arguments(UNIT "EACH_CASE" "TEST_PREFIX;TEST_FILTER;WORKING_DIRECTORY;DISCOVERY_MODE;DISCOVERY_TIMEOUT"
                        "PROPERTIES" ${ARGN})
  if(CMAKE_CROSSCOMPILING)
    # The program sees the host's files under Wine's Z: drive; a bare Unix path
    # would be taken as relative to its working folder.
    set(results Z:${CMAKE_BINARY_DIR}/test-results/${target}.xml)
    set(timeout ${PELMO_UNIT_SUITE_TIMEOUT})
  else()
    set(results ${CMAKE_BINARY_DIR}/test-results/${target}.xml)
    set(timeout ${PELMO_NATIVE_UNIT_SUITE_TIMEOUT})
  endif()
  set(arguments --gtest_output=xml:${results})
  if(UNIT_TEST_FILTER)
    list(APPEND arguments --gtest_filter=${UNIT_TEST_FILTER})
  endif()
  if(NOT UNIT_WORKING_DIRECTORY)
    set(UNIT_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${target} COMMAND ${target} ${arguments} WORKING_DIRECTORY ${UNIT_WORKING_DIRECTORY})
  set_tests_properties(${target} PROPERTIES TIMEOUT ${timeout} ${UNIT_PROPERTIES})
endfunction()

# Window tests that drive real input need a desktop to themselves, so the tests
# of one lane run one at a time. Each lane but the program's has a Wine of its
# own (prefix, display and server; see cmake/wine-run.sh), so lanes run side by
# side. The program's lane is the prefix whose drive letters the tests map; the
# manual's pictures are taken in a lane of their own with only the drive they show;
# the galleries of the application controls and of the preview, which need no
# drive, have a desktop of their own beside the program's instead of holding
# every other test while they run; the program's preview tests, which need only
# the preview's drive, have one with that drive mapped. The docking tests, the
# longest of all, run in two lanes: the panes', and the tabs' and task panel's.
set(PELMO_LANE_PROGRAM RESOURCE_LOCK gallery_display)
set(PELMO_LANE_COMMANDBARS RESOURCE_LOCK display_commandbars ENVIRONMENT PELMO_WINE_LANE=commandbars)
set(PELMO_LANE_DOCKING RESOURCE_LOCK display_docking ENVIRONMENT PELMO_WINE_LANE=docking)
set(PELMO_LANE_DOCKING_TABS RESOURCE_LOCK display_docking_tabs ENVIRONMENT PELMO_WINE_LANE=docking-tabs)
set(PELMO_LANE_TOOLKIT RESOURCE_LOCK display_toolkit ENVIRONMENT PELMO_WINE_LANE=toolkit)
set(PELMO_LANE_MANUAL RESOURCE_LOCK display_manual ENVIRONMENT PELMO_WINE_LANE=manual)
set(PELMO_LANE_GALLERY RESOURCE_LOCK display_gallery ENVIRONMENT PELMO_WINE_LANE=gallery)
set(PELMO_LANE_PREVIEW RESOURCE_LOCK display_preview ENVIRONMENT PELMO_WINE_LANE=preview)
