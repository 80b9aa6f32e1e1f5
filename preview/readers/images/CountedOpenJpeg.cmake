# Makes the copy of OpenJPEG's static archive the program links: the same archive
# without its allocation module (opj_malloc.c), whose functions Jpeg2000Memory.cpp
# defines. Fails when the module is not found, rather than link a library whose
# memory nothing counts.
file(COPY_FILE ${ARCHIVE} ${COPY})
execute_process(COMMAND ${AR} t ${COPY} OUTPUT_VARIABLE members COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "opj_malloc[^\n]*" allocation "${members}")
if(NOT allocation)
  message(FATAL_ERROR "${ARCHIVE} holds no opj_malloc module")
endif()
execute_process(COMMAND ${AR} d ${COPY} ${allocation} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${RANLIB} ${COPY} COMMAND_ERROR_IS_FATAL ANY)
