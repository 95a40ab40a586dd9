cmake_minimum_required(VERSION 3.25)
# Configures the small layered project in fixtures/project with one of its cases, and builds
# BUILD_TARGET when given; prints what CMake said and fails when CMake failed.
#   cmake -DCASE=<case> -DSOURCE_ROOT=<repo> -DWORK=<dir> -DGENERATOR=<gen> [-DBUILD_TARGET=<t>] -P run_fixture.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/fixtures/project -B ${WORK} -G ${GENERATOR}
          -DQB_SOURCE_ROOT=${SOURCE_ROOT} -DFIXTURE_CASE=${CASE}
  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
message("${_out}${_err}")
if(_result EQUAL 0 AND BUILD_TARGET)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target ${BUILD_TARGET}
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  message("${_out}${_err}")
endif()
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "fixture case ${CASE} failed")
endif()
