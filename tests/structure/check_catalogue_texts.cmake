cmake_minimum_required(VERSION 3.25)
# Fails when application code writes a Chinese text outside the catalogues. What a user reads comes
# from app/generated/messages.json (S) or the kit's common/utils/locale/kit_messages.json (KitText),
# each text there in Chinese and English; a Chinese string literal in a source file is one that
# skipped them.
#
#   cmake -DROOT=<source root> "-DFOLDERS=<folder;...>" ["-DALLOWED=<file[|text];...>"] -P check_catalogue_texts.cmake
#
# A literal counts when it holds a character of the CJK ranges (lead bytes 0xE3-0xE9 of UTF-8: CJK
# punctuation, kana and the unified ideographs) and stands outside a comment. Accepted without a word:
# a literal on a line that logs (Log::) or asserts for developers (debugAssert). Accepted with a
# word: a literal on a line that carries, or follows a line that carries, the comment
# "// not a catalogue text: <why>" (data matched against what a server or a user sends, say).
# ALLOWED names whole files ("<file>") or one text of a file ("<file>|<text>"), each a known
# exception the test prints.
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "Give ROOT and FOLDERS.")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source_lines.cmake)

string(ASCII 227 _cjk_first)
string(ASCII 233 _cjk_last)
set(_cjk "[${_cjk_first}-${_cjk_last}]")
set(_marker "// not a catalogue text:")

set(_allowed_files)
set(_allowed_texts)
foreach(_entry ${ALLOWED})
  if(_entry MATCHES "^([^|]+)\\|(.+)$")
    list(APPEND _allowed_texts "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
  else()
    list(APPEND _allowed_files "${_entry}")
  endif()
  message(STATUS "Catalogue texts: allowed for now: ${_entry}")
endforeach()

# The code part of a line: without a trailing // comment (the first "//" outside a string) and
# without /* ... */ comments on it.
function(_code_of out line)
  string(REGEX REPLACE "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/" "" line "${line}")
  set(_rest "${line}")
  set(_code "")
  while(TRUE)
    string(FIND "${_rest}" "//" _at)
    if(_at EQUAL -1)
      string(APPEND _code "${_rest}")
      break()
    endif()
    string(SUBSTRING "${_rest}" 0 ${_at} _before)
    string(APPEND _code "${_before}")
    string(REGEX REPLACE "\\\\." "" _plain "${_code}")
    string(REGEX REPLACE "[^\"]" "" _quotes "${_plain}")
    string(LENGTH "${_quotes}" _count)
    math(EXPR _odd "${_count} % 2")
    if(_odd EQUAL 0)
      break()
    endif()
    math(EXPR _next "${_at} + 2")
    string(APPEND _code "//")
    string(SUBSTRING "${_rest}" ${_next} -1 _rest)
  endwhile()
  set(${out} "${_code}" PARENT_SCOPE)
endfunction()

set(_offenders)
qb_source_files(_files "${ROOT}" ${FOLDERS})
foreach(_file ${_files})
  if(_file IN_LIST _allowed_files)
    continue()
  endif()
  qb_source_lines(_lines "${ROOT}/${_file}")
  set(_previous "")
  set(_in_block_comment FALSE)
  set(_number 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    qb_source_line(_line "${_line}")
    set(_this "${_line}")
    if(_in_block_comment)
      if(_line MATCHES "\\*/")
        set(_in_block_comment FALSE)
      endif()
      set(_previous "${_this}")
      continue()
    endif()
    if(_line MATCHES "^[ \t]*/\\*" AND NOT _line MATCHES "\\*/")
      set(_in_block_comment TRUE)
      set(_previous "${_this}")
      continue()
    endif()
    if(NOT _line MATCHES "${_cjk}")
      set(_previous "${_this}")
      continue()
    endif()
    _code_of(_code "${_line}")
    string(REGEX MATCHALL "\"([^\"\\\\]|\\\\.)*\"" _literals "${_code}")
    set(_chinese)
    foreach(_literal IN LISTS _literals)
      if(_literal MATCHES "${_cjk}")
        string(REGEX REPLACE "^\"(.*)\"$" "\\1" _text "${_literal}")
        if(NOT "${_file}|${_text}" IN_LIST _allowed_texts)
          list(APPEND _chinese "${_literal}")
        endif()
      endif()
    endforeach()
    if(_chinese AND NOT _code MATCHES "(Log::[a-z]+\\(|debugAssert\\()"
       AND NOT _line MATCHES "${_marker}" AND NOT _previous MATCHES "${_marker}")
      string(STRIP "${_line}" _shown)
      string(REPLACE ";" "\\;" _shown "${_shown}")
      list(APPEND _offenders "${_file}:${_number}: ${_shown}")
    endif()
    set(_previous "${_this}")
  endforeach()
endforeach()

if(_offenders)
  list(LENGTH _offenders _count)
  list(JOIN _offenders "\n  " _text)
  message(FATAL_ERROR "${_count} Chinese text(s) written outside the catalogues:\n  ${_text}\n"
                      "Declare each in app/generated/messages.json (S) with its English, or in the kit's "
                      "common/utils/locale/kit_messages.json (KitText), and read it from there. Data that is "
                      "no interface text carries the comment \"${_marker} <why>\".")
endif()
