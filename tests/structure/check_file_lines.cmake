cmake_minimum_required(VERSION 3.25)
# Fails when a source file is longer than the limit: a file that long holds more than one thing, and
# is split along the lines of what it holds (a test file per screen or behaviour, a fixture header
# where two need the same fixture).
#
#   cmake -DROOT=<source root> "-DFOLDERS=<folder;...>" [-DLIMIT=<lines>] ["-DALLOWED=<file;...>"]
#         -P check_file_lines.cmake
#
# Every .h and .cpp below the folders counts, its lines as an editor numbers them (a last line
# without a line feed counts too). ALLOWED names files, relative to the root, that are longer for
# now; each is printed, and one that is no longer over the limit (or gone) fails the check until it
# leaves the list.
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "Give ROOT and FOLDERS.")
endif()
if(NOT LIMIT)
  set(LIMIT 700)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source_lines.cmake)

# The number of lines of a file.
function(_line_count out file)
  file(READ "${file}" _content)
  string(LENGTH "${_content}" _length)
  if(_length EQUAL 0)
    set(${out} 0 PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\n" "" _joined "${_content}")
  string(LENGTH "${_joined}" _joined_length)
  math(EXPR _count "${_length} - ${_joined_length}")
  math(EXPR _last "${_length} - 1")
  string(SUBSTRING "${_content}" ${_last} 1 _end)
  if(NOT _end STREQUAL "\n")
    math(EXPR _count "${_count} + 1")
  endif()
  set(${out} ${_count} PARENT_SCOPE)
endfunction()

set(_problems)
foreach(_listed ${ALLOWED})
  if(NOT EXISTS "${ROOT}/${_listed}")
    list(APPEND _problems "${_listed}: listed as longer than ${LIMIT} lines, but there is no such file")
    continue()
  endif()
  _line_count(_count "${ROOT}/${_listed}")
  if(_count GREATER LIMIT)
    message(STATUS "File lines: longer than ${LIMIT} for now: ${_listed} (${_count} lines)")
  else()
    list(APPEND _problems "${_listed}: listed as longer than ${LIMIT} lines, but has ${_count}")
  endif()
endforeach()

qb_source_files(_files "${ROOT}" ${FOLDERS})
set(_long)
foreach(_file ${_files})
  if(_file IN_LIST ALLOWED)
    continue()
  endif()
  _line_count(_count "${ROOT}/${_file}")
  if(_count GREATER LIMIT)
    list(APPEND _long "${_file}: ${_count} lines")
  endif()
endforeach()

set(_text "")
if(_long)
  list(LENGTH _long _count)
  list(JOIN _long "\n  " _lines)
  string(APPEND _text "${_count} file(s) longer than ${LIMIT} lines:\n  ${_lines}\n"
                      "Split each along the lines of what it holds: a test file per screen or behaviour (the new files "
                      "join the same test program), a fixture header where two files need the same fixture, a "
                      "source file per record family or endpoint group.\n")
endif()
if(_problems)
  list(JOIN _problems "\n  " _lines)
  string(APPEND _text "The list of longer files is out of date:\n  ${_lines}\nRemove each from the list.\n")
endif()
if(_text)
  message(FATAL_ERROR "${_text}")
endif()
