cmake_minimum_required(VERSION 3.25)
# Plants one violation in a scratch copy of the application's sources and runs the core's boundary
# check on it: the check must fail, naming the planted line (the test's expected output).
#   cmake -DSOURCE=<source root> -DWORK=<scratch folder> -DPLANT=<fixture file> -DAT=<path in the copy>
#         [-DAPPEND=ON] "-DSHELL_FILES=<file;...>" "-DSTART_INCLUDERS=<file;...>" -P run_core_plant.cmake
# APPEND adds the fixture's lines to the end of the file at AT instead of making that file.
foreach(_arg SOURCE WORK PLANT AT)
  if(NOT ${_arg})
    message(FATAL_ERROR "Give ${_arg}.")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${SOURCE}/app" DESTINATION "${WORK}" FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
file(READ "${PLANT}" _planted)
if(APPEND)
  if(NOT EXISTS "${WORK}/${AT}")
    message(FATAL_ERROR "No ${AT} in the copy to plant into.")
  endif()
  file(APPEND "${WORK}/${AT}" "${_planted}")
else()
  file(WRITE "${WORK}/${AT}" "${_planted}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -DKIT=${SOURCE} "-DSHELL_FILES=${SHELL_FILES}"
                        "-DSTART_INCLUDERS=${START_INCLUDERS}" -P ${CMAKE_CURRENT_LIST_DIR}/check_core_boundary.cmake
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
file(REMOVE_RECURSE "${WORK}")
message("${_out}${_err}")
if(_result EQUAL 0)
  message(FATAL_ERROR "The check passed ${AT} with ${PLANT} planted.")
endif()
