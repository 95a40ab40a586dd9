cmake_minimum_required(VERSION 3.25)
# Fails when a file below a boundary includes an API that belongs above it. By default the API is the
# toast: the foundation kit, the transport, API classes, records, data managers, controllers and the
# application's utilities return what went wrong; the screen that started the operation shows it
# (common/ui/toast/error_report.h). KIND=asking checks the application core for the kit's dialogs,
# pickers, editors and routes instead, and the start-up base (common/ui/start/app_start_base.h), whose
# members navigate and toast: no call of them (doUserLogout, checkIfLogined, gotoLoginPage,
# gotoHomePage, doAfterUserLogined), whatever header it reached them through. The screen that starts
# an operation asks the user and navigates, the core takes the answer, and what the core finds on its
# own (a sign-out) it announces for the shell to follow.
# ALLOWED lists files (relative to ROOT) that still do, each a known exception.
#   cmake -DROOT=<source root> "-DFOLDERS=<folder;...>" [-DKIND=toast|asking] ["-DALLOWED=<file;...>"]
#         -P check_no_include_below_boundary.cmake
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "Give ROOT and FOLDERS.")
endif()
if(NOT KIND OR KIND STREQUAL "toast")
  set(_api "common/(utils|ui)/toast/")
  set(_what "Below the reporting boundary, these files include the toast API")
  set(_advice "Return the failure as a value and show it from the screen that started it.")
elseif(KIND STREQUAL "asking")
  set(_api "common/ui/((dialog|overlay_dialog|picker_file|wheel_picker|date_range|text_editor|router)/|start/app_start_base[.]h)")
  # A call of a navigating member of the start-up base, through any object or header.
  set(_calls "(^|[^A-Za-z0-9_])(doUserLogout|checkIfLogined|gotoLoginPage|gotoHomePage|doAfterUserLogined)[ \t]*[(]")
  set(_what "In the application core, these files include a dialog, picker, router or start-up base API, or call the start-up base's navigation")
  set(_advice "Ask the user (or navigate) from the screen that starts the operation and hand the answer in; announce what the core finds on its own with a signal the shell follows.")
else()
  message(FATAL_ERROR "Unknown KIND ${KIND}: toast or asking.")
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
  if(_calls)
    qb_source_lines(_lines "${ROOT}/${_file}")
    foreach(_item IN LISTS _lines)
      qb_source_line(_line "${_item}")
      string(STRIP "${_line}" _line)
      # Comments name the members without calling them.
      if(_line MATCHES "^//" OR NOT _line MATCHES "${_calls}")
        continue()
      endif()
      # A ";" would split the list of offenders: it stands as "." there.
      string(REPLACE ";" "." _line "${_line}")
      list(APPEND _offenders "${_file}: ${_line}")
    endforeach()
  endif()
endforeach()
if(_offenders)
  list(JOIN _offenders "\n  " _text)
  message(FATAL_ERROR "${_what}:\n  ${_text}\n${_advice}")
endif()
