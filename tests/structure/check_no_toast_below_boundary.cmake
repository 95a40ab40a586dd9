cmake_minimum_required(VERSION 3.25)
# Fails when a file below the reporting boundary includes the toast API. The foundation kit, the
# transport, API classes, records, data managers, controllers and the application's utilities return
# what went wrong; the screen that started the operation shows it (common/ui/toast/error_report.h).
# ALLOWED lists files (relative to ROOT) that still do, each a known exception.
#   cmake -DROOT=<source root> "-DFOLDERS=<folder;...>" ["-DALLOWED=<file;...>"] -P check_no_toast_below_boundary.cmake
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "Give ROOT and FOLDERS.")
endif()
set(_offenders)
foreach(_folder ${FOLDERS})
  if(NOT IS_DIRECTORY "${ROOT}/${_folder}")
    message(FATAL_ERROR "No folder ${_folder} under ${ROOT}.")
  endif()
  file(GLOB_RECURSE _files RELATIVE "${ROOT}" "${ROOT}/${_folder}/*.h" "${ROOT}/${_folder}/*.cpp")
  foreach(_file ${_files})
    if(_file IN_LIST ALLOWED)
      continue()
    endif()
    file(STRINGS "${ROOT}/${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]common/(utils|ui)/toast/")
    foreach(_include ${_includes})
      string(STRIP "${_include}" _include)
      list(APPEND _offenders "${_file}: ${_include}")
    endforeach()
  endforeach()
endforeach()
if(_offenders)
  list(JOIN _offenders "\n  " _text)
  message(FATAL_ERROR "Below the reporting boundary, these files include the toast API:\n  ${_text}\n"
                      "Return the failure as a value and show it from the screen that started it.")
endif()
