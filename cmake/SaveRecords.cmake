# Every test keeps the records of its saves' temporary names (engine/SaveJournal.h)
# in a folder of its own, $PELMO_SAVE_RECORDS: tests side by side never deal
# with one another's records (nor with those of older builds' tests or of the
# user's own saves), and no test writes into the user's state folder. Tests a
# suite discovers case by case get one per process (tests/support/ProcessTempFolder.cpp).
# The arguments are handed on one by one, their semicolons escaped, so that a
# quoted argument holding a shell's "; do" stays one argument.
function(add_test)
  set(arguments "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    string(REPLACE ";" "\\;" escaped "${ARGV${i}}")
    list(APPEND arguments "${escaped}")
  endforeach()
  _add_test(${arguments})
  if(ARGV0 STREQUAL "NAME")
    set_property(TEST ${ARGV1} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "PELMO_SAVE_RECORDS=set:${CMAKE_BINARY_DIR}/save-records/${ARGV1}")
  endif()
endfunction()
