cmake_minimum_required(VERSION 3.25)
# Fails when a file below a boundary includes an API that belongs above it. By default the API is the
# toast: the foundation kit, the transport, API classes, records, data managers, controllers and the
# application's utilities return what went wrong; the screen that started the operation shows it
# (common/ui/toast/error_report.h). KIND=core checks the application's utilities for the application
# core instead: they lie below it, so what they share with it lives with them.
# ALLOWED lists files (relative to ROOT) that still do, each a known exception.
#   cmake -DROOT=<source root> "-DFOLDERS=<folder;...>" [-DKIND=toast|core] ["-DALLOWED=<file;...>"]
#         -P check_no_include_below_boundary.cmake
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "Give ROOT and FOLDERS.")
endif()
if(NOT KIND OR KIND STREQUAL "toast")
  set(_api "common/(utils|ui)/toast/")
  set(_what "Below the reporting boundary, these files include the toast API")
  set(_advice "Return the failure as a value and show it from the screen that started it.")
elseif(KIND STREQUAL "core")
  set(_api "app/core/")
  set(_what "The application's utilities lie below the core, but these files include it")
  set(_advice "Move the record the utility shares with the core down to the utility, or the code that works on the core's records up into the core.")
else()
  message(FATAL_ERROR "Unknown KIND ${KIND}: toast or core.")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source_lines.cmake)

set(_offenders)
qb_source_files(_files "${ROOT}" ${FOLDERS})
foreach(_file ${_files})
  if(_file IN_LIST ALLOWED)
    continue()
  endif()
  file(STRINGS "${ROOT}/${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${_api}")
  foreach(_include ${_includes})
    string(STRIP "${_include}" _include)
    list(APPEND _offenders "${_file}: ${_include}")
  endforeach()
endforeach()
if(_offenders)
  list(JOIN _offenders "\n  " _text)
  message(FATAL_ERROR "${_what}:\n  ${_text}\n${_advice}")
endif()
