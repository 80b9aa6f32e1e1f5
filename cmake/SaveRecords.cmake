# Every test keeps the records of its saves' temporary names (engine/SaveJournal.h)
# in a folder of its own, $PELMO_SAVE_RECORDS: tests side by side never deal
# with one another's records (nor with those of older builds' tests or of the
# user's own saves), and no test writes into the user's state folder. Tests a
# suite discovers case by case get one per process (tests/support/ProcessTempFolder.cpp).
function(add_test)
  _add_test(${ARGV})
  if(ARGV0 STREQUAL "NAME")
    set_property(TEST ${ARGV1} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "PELMO_SAVE_RECORDS=set:${CMAKE_BINARY_DIR}/save-records/${ARGV1}")
  endif()
endfunction()
