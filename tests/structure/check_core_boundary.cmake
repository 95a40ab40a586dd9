cmake_minimum_required(VERSION 3.25)
# The application core asks the user nothing, navigates nowhere and shows no overlay: the screen that
# starts an operation does, and hands the answer in; what the core finds on its own it announces with
# a signal that the shell or a screen follows. Read from the sources, not from a list of names:
#
#  - includes: no file of the core (outside the start-up shell's files) includes a screen (app/page),
#    the route table (app/router), the kit's router, dialogs, pickers, editors, overlays or loading
#    overlay, the loading indicator, the start-up base or the shell (app/core/init/app_start.h);
#  - uses: nor names a class those headers define (the start-up base and shell, the loading
#    indicator, the router's, the dialogs' and the overlays' classes), whatever header it reached
#    them through;
#  - calls: nor calls (or takes the address of) a member of the start-up base or the shell; the
#    members are read from their headers, leaving out a name some other header of the tree declares
#    too (`current`, `root`, ...), which the class rule covers;
#  - and no file of the application outside the start-up files includes app/core/init/app_start.h.
#
#   cmake -DROOT=<tree checked> [-DKIT=<source root of common/>] "-DSHELL_FILES=<file;...>"
#         "-DSTART_INCLUDERS=<file;...>" -P check_core_boundary.cmake
# SHELL_FILES are the core's start-up shell (they build the page stack and follow the core's
# sign-outs); START_INCLUDERS the files that may include the shell's header. Paths relative to ROOT.
if(NOT ROOT)
  message(FATAL_ERROR "Give ROOT.")
endif()
if(NOT KIT)
  set(KIT "${ROOT}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source_lines.cmake)

set(_core app/core)
set(_start_header app/core/init/app_start.h)
set(_start_base_header common/ui/start/app_start_base.h)
# What the core never includes.
set(_kit_asking "common/ui/(router|dialog|overlay_dialog|picker_file|wheel_picker|date_range|text_editor|overlays|loading)/")
set(_forbidden_include "(app/page/|app/router/|${_kit_asking}|common/utils/runtime/loading_indicator[.]h|common/ui/start/app_start_base[.]h|app/core/init/app_start[.]h)")
# Headers whose classes the core never names.
file(GLOB _class_headers
     "${KIT}/common/ui/router/*.h" "${KIT}/common/ui/dialog/*.h" "${KIT}/common/ui/overlay_dialog/*.h"
     "${KIT}/common/ui/overlays/*.h" "${KIT}/common/ui/loading/*.h"
     "${KIT}/common/utils/runtime/loading_indicator.h" "${KIT}/${_start_base_header}")
list(APPEND _class_headers "${ROOT}/${_start_header}")

# The top-level classes a header defines (not those it only declares).
function(_defined_classes out header)
  file(STRINGS "${header}" _lines REGEX "^(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*")
  set(_names)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES ";[ \t]*$")
      continue()
    endif()
    string(REGEX REPLACE "^(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\2" _name "${_line}")
    list(APPEND _names ${_name})
  endforeach()
  set(${out} ${_names} PARENT_SCOPE)
endfunction()

# The member functions a header declares: a name before "(" on a line that declares (a return type,
# or a qualifier, before it), not one that calls.
function(_declared_functions out header)
  file(STRINGS "${header}" _lines REGEX "[A-Za-z_][A-Za-z0-9_]*[ \t]*[(]")
  set(_names)
  foreach(_line IN LISTS _lines)
    string(STRIP "${_line}" _line)
    if(_line MATCHES "^(//|return |#|[*])")
      continue()
    endif()
    if(_line MATCHES "^(virtual |static |explicit |inline |constexpr |friend |\\[\\[nodiscard\\]\\] )*[A-Za-z_][A-Za-z0-9_:<>, *&]*[ *&~]([A-Za-z_][A-Za-z0-9_]*)[ \t]*[(]")
      list(APPEND _names ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} ${_names} PARENT_SCOPE)
endfunction()

set(_classes)
foreach(_header ${_class_headers})
  _defined_classes(_found "${_header}")
  list(APPEND _classes ${_found})
endforeach()
list(REMOVE_DUPLICATES _classes)

# The shell's members, less the names other headers of the tree declare as well.
_declared_functions(_members "${KIT}/${_start_base_header}")
_declared_functions(_shell_members "${ROOT}/${_start_header}")
list(APPEND _members ${_shell_members})
list(REMOVE_DUPLICATES _members)
list(REMOVE_ITEM _members AppStart AppStartBase)
file(GLOB_RECURSE _other_headers "${ROOT}/app/*.h" "${KIT}/common/*.h")
list(REMOVE_ITEM _other_headers "${ROOT}/${_start_header}" "${KIT}/${_start_base_header}")
set(_elsewhere)
foreach(_header ${_other_headers})
  _declared_functions(_found "${_header}")
  list(APPEND _elsewhere ${_found})
endforeach()
foreach(_name ${_elsewhere})
  if(_name IN_LIST _members)
    list(REMOVE_ITEM _members ${_name})
  endif()
endforeach()
if(NOT _classes OR NOT _members)
  message(FATAL_ERROR "Read no classes or no members of the start-up shell under ${ROOT} and ${KIT}.")
endif()

string(JOIN "|" _class_names ${_classes})
string(JOIN "|" _member_names ${_members})
set(_class_use "(^|[^A-Za-z0-9_])(${_class_names})([^A-Za-z0-9_]|$)")
set(_member_call "(^|[^A-Za-z0-9_])(${_member_names})[ \t]*[(]|::[ \t]*(${_member_names})([^A-Za-z0-9_]|$)")
set(_include_line "^[ \t]*#[ \t]*include[ \t]*[\"<]")

# A line without its comments, texts and characters.
function(_code out line)
  string(REGEX REPLACE "'([^'\\\\]|\\\\.)'" "''" line "${line}")
  string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" line "${line}")
  string(REGEX REPLACE "/[*].*[*]/" "" line "${line}")
  string(REGEX REPLACE "//.*$" "" line "${line}")
  string(STRIP "${line}" line)
  if(line MATCHES "^(/[*]|[*])")
    set(line "")
  endif()
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

set(_offenders)
qb_source_files(_files "${ROOT}" app)
foreach(_file ${_files})
  file(READ "${ROOT}/${_file}" _content)
  string(FIND "${_file}" "${_core}/" _in_core)
  set(_checks_core FALSE)
  if(_in_core EQUAL 0 AND NOT _file IN_LIST SHELL_FILES)
    set(_checks_core TRUE)
  endif()
  # The quick way past a file that has nothing to look at.
  if(_checks_core)
    if(NOT _content MATCHES "${_forbidden_include}" AND NOT _content MATCHES "${_class_use}"
       AND NOT _content MATCHES "${_member_call}")
      continue()
    endif()
  elseif(_file IN_LIST START_INCLUDERS OR NOT _content MATCHES "${_start_header}")
    continue()
  endif()
  qb_source_lines(_lines "${ROOT}/${_file}")
  set(_number 0)
  foreach(_item IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    qb_source_line(_line "${_item}")
    set(_why)
    if(_line MATCHES "${_include_line}")
      if(_checks_core AND _line MATCHES "${_include_line}${_forbidden_include}")
        set(_why "includes what the core never uses")
      elseif(NOT _checks_core AND _line MATCHES "${_include_line}${_start_header}")
        set(_why "includes the start-up shell outside the start-up files")
      endif()
    elseif(_checks_core)
      _code(_code_line "${_line}")
      if(_code_line MATCHES "${_member_call}")
        set(_why "calls the start-up shell")
      elseif(_code_line MATCHES "${_class_use}")
        set(_why "uses ${CMAKE_MATCH_2}")
      endif()
    endif()
    if(_why)
      string(STRIP "${_line}" _line)
      # A ";" would split the list of offenders: it stands as "." there.
      string(REPLACE ";" "." _line "${_line}")
      list(APPEND _offenders "${_file}:${_number}: ${_line}  (${_why})")
    endif()
  endforeach()
endforeach()
if(_offenders)
  list(LENGTH _offenders _count)
  list(JOIN _offenders "\n  " _text)
  message(FATAL_ERROR "${_count} place(s) where the application core reaches above itself:\n  ${_text}\n"
          "Ask the user (or navigate, or show the overlay) from the screen that starts the operation and hand the "
          "answer in; announce what the core finds on its own with a signal the shell or a screen follows.")
endif()
