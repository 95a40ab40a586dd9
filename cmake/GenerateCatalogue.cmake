# Generates the message catalogue's C++ from its one data file. Run at build time:
#
#   cmake -DIN=<messages.json> -DOUT_DIR=<folder> [-DFORM=app|kit] -P GenerateCatalogue.cmake
#
# The data file is a JSON object whose members are groups of messages (the group names only order
# the file for people). Each message is {"key": ..., "en": ..., "zh": ...} with an optional
# "read": false for a key that stays in both tables without an accessor. A text is a string, or an
# array of lines joined by one line feed each (none after the last). Texts are copied unchanged:
# "%s" and "%d" stay for the caller's formatter.
#
# Writes to OUT_DIR:
#   catalogue_keys.h   QB_CATALOGUE_ACCESSORS(X): X(key, "English text") for every read key
#                      QB_CATALOGUE_KEYS(X): X(key) for every key
#   messages_en.cpp    the English table, keys in ascending code-unit order
#   messages_zh.cpp    the Chinese table, the same keys
#
# With FORM=kit (the widget kit's own texts) it writes one header instead:
#   kit_texts.h        KitText::<key>: a constexpr KitTextPair{u"Chinese", u"English"} per message;
#                      LocaleKey::<key>(): the name of a message the application stores, one per
#                      entry {"key": ..., "name": ...} of the group "messageKeys"

cmake_minimum_required(VERSION 3.25)

if(NOT IN OR NOT OUT_DIR)
  message(FATAL_ERROR "GenerateCatalogue: pass -DIN=<messages.json> -DOUT_DIR=<folder>")
endif()
if(NOT FORM)
  set(FORM app)
endif()
if(NOT FORM MATCHES "^(app|kit)$")
  message(FATAL_ERROR "GenerateCatalogue: FORM is app or kit, not \"${FORM}\"")
endif()

file(READ "${IN}" _json)
string(JSON _group_count ERROR_VARIABLE _err LENGTH "${_json}")
if(_err)
  message(FATAL_ERROR "${IN}: not a JSON object: ${_err}")
endif()

# Names an accessor cannot take.
set(_reserved
  alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
  char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
  co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
  extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
  nullptr operator or or_eq private protected public register reinterpret_cast requires return
  short signed sizeof static static_assert static_cast struct switch template this thread_local
  throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
  xor xor_eq
  # members of S itself
  load current of maybeOf provide text Text)

# Reads one text of an entry (string, or array of lines) into `out`.
function(_read_text out group index lang key)
  string(JSON _type ERROR_VARIABLE _err TYPE "${_json}" ${group} ${index} ${lang})
  if(_err)
    message(FATAL_ERROR "${IN}: \"${key}\" has no \"${lang}\" text")
  endif()
  if(_type STREQUAL "STRING")
    string(JSON _text GET "${_json}" ${group} ${index} ${lang})
  elseif(_type STREQUAL "ARRAY")
    string(JSON _lines LENGTH "${_json}" ${group} ${index} ${lang})
    if(_lines EQUAL 0)
      message(FATAL_ERROR "${IN}: \"${key}\" has an empty \"${lang}\" line list")
    endif()
    set(_text "")
    math(EXPR _last "${_lines} - 1")
    foreach(_l RANGE ${_last})
      string(JSON _line_type TYPE "${_json}" ${group} ${index} ${lang} ${_l})
      if(NOT _line_type STREQUAL "STRING")
        message(FATAL_ERROR "${IN}: \"${key}\" \"${lang}\" line ${_l} is not a string")
      endif()
      string(JSON _line GET "${_json}" ${group} ${index} ${lang} ${_l})
      if(_l GREATER 0)
        string(APPEND _text "\n")
      endif()
      string(APPEND _text "${_line}")
    endforeach()
  else()
    message(FATAL_ERROR "${IN}: \"${key}\" \"${lang}\" must be a string or an array of lines")
  endif()
  if(_text STREQUAL "")
    message(FATAL_ERROR "${IN}: \"${key}\" has an empty \"${lang}\" text")
  endif()
  set(${out} "${_text}" PARENT_SCOPE)
endfunction()

# A C++ narrow string literal body (UTF-8 source) for `text`.
function(_cpp_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(_keys "")
set(_read_keys "")
math(EXPR _last_group "${_group_count} - 1")
foreach(_g RANGE ${_last_group})
  string(JSON _group MEMBER "${_json}" ${_g})
  if(FORM STREQUAL "kit" AND _group STREQUAL "messageKeys")
    continue()
  endif()
  string(JSON _group_type TYPE "${_json}" ${_group})
  if(NOT _group_type STREQUAL "ARRAY")
    message(FATAL_ERROR "${IN}: group \"${_group}\" must be an array of messages")
  endif()
  string(JSON _count LENGTH "${_json}" ${_group})
  if(_count EQUAL 0)
    continue()
  endif()
  math(EXPR _last "${_count} - 1")
  foreach(_i RANGE ${_last})
    string(JSON _key ERROR_VARIABLE _err GET "${_json}" ${_group} ${_i} key)
    if(_err)
      message(FATAL_ERROR "${IN}: message ${_i} of \"${_group}\" has no key")
    endif()
    if(NOT _key MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "${IN}: \"${_key}\" is not a valid key (ASCII letters, digits, underscores)")
    endif()
    if(_key IN_LIST _reserved)
      message(FATAL_ERROR "${IN}: \"${_key}\" cannot name an accessor")
    endif()
    if(DEFINED _en_${_key})
      message(FATAL_ERROR "${IN}: \"${_key}\" is declared twice")
    endif()
    _read_text(_en_${_key} ${_group} ${_i} en ${_key})
    _read_text(_zh_${_key} ${_group} ${_i} zh ${_key})
    list(APPEND _keys ${_key})
    string(JSON _read ERROR_VARIABLE _err GET "${_json}" ${_group} ${_i} read)
    if(_err OR _read)
      list(APPEND _read_keys ${_key})
    endif()
  endforeach()
endforeach()

# Ascending code-unit order: keys are ASCII, so byte order is the same.
list(SORT _keys COMPARE STRING CASE SENSITIVE)
list(SORT _read_keys COMPARE STRING CASE SENSITIVE)
list(LENGTH _keys _key_count)
list(LENGTH _read_keys _read_count)

get_filename_component(_root "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
file(RELATIVE_PATH _in_rel "${_root}" "${IN}")
set(_banner "// Generated from ${_in_rel} by cmake/GenerateCatalogue.cmake: edit the data file, not this.\n")

if(FORM STREQUAL "kit")
  set(_header "${_banner}#pragma once\n\n#include \"common/utils/locale/kit_text.h\"\n\n")
  string(APPEND _header "// The kit's own texts, each in Chinese and English.\nnamespace KitText {\n\n")
  foreach(_key IN LISTS _keys)
    _cpp_literal(_zh "${_zh_${_key}}")
    _cpp_literal(_en "${_en_${_key}}")
    string(APPEND _header "inline constexpr KitTextPair ${_key}{u${_zh}, u${_en}};\n")
  endforeach()
  string(APPEND _header "\n}  // namespace KitText\n\n")
  string(APPEND _header "// The names of the messages the application stores for the kit to read.\nnamespace LocaleKey {\n\n")
  string(JSON _names_type ERROR_VARIABLE _err TYPE "${_json}" messageKeys)
  if(NOT _err)
    string(JSON _count LENGTH "${_json}" messageKeys)
    math(EXPR _last "${_count} - 1")
    foreach(_i RANGE ${_last})
      string(JSON _key ERROR_VARIABLE _err GET "${_json}" messageKeys ${_i} key)
      string(JSON _name ERROR_VARIABLE _err_name GET "${_json}" messageKeys ${_i} name)
      if(_err OR _err_name OR NOT _key MATCHES "^[A-Za-z_][A-Za-z0-9_]*$" OR _key IN_LIST _reserved)
        message(FATAL_ERROR "${IN}: message name ${_i} needs a valid \"key\" and a \"name\"")
      endif()
      _cpp_literal(_name "${_name}")
      string(APPEND _header "inline QString ${_key}() { return QStringLiteral(${_name}); }\n")
    endforeach()
  endif()
  string(APPEND _header "\n}  // namespace LocaleKey\n")
  file(MAKE_DIRECTORY "${OUT_DIR}")
  file(WRITE "${OUT_DIR}/kit_texts.h" "${_header}")
  return()
endif()

set(_header "${_banner}#pragma once\n\n")
string(APPEND _header "// ${_key_count} keys; ${_read_count} of them are read through an accessor of S.\n")
string(APPEND _header "#define QB_CATALOGUE_KEY_COUNT ${_key_count}\n\n")
string(APPEND _header "// X(key, \"English text\"): one accessor of S per key the application reads.\n")
string(APPEND _header "#define QB_CATALOGUE_ACCESSORS(X)")
foreach(_key IN LISTS _read_keys)
  _cpp_literal(_en "${_en_${_key}}")
  string(APPEND _header " \\\n    X(${_key}, ${_en})")
endforeach()
string(APPEND _header "\n\n// X(key): every key of both tables.\n#define QB_CATALOGUE_KEYS(X)")
foreach(_key IN LISTS _keys)
  string(APPEND _header " \\\n    X(${_key})")
endforeach()
string(APPEND _header "\n")

foreach(_lang en zh)
  string(SUBSTRING ${_lang} 0 1 _initial)
  string(TOUPPER ${_initial} _initial)
  string(SUBSTRING ${_lang} 1 -1 _rest)
  set(_table "${_banner}#include \"app/generated/message_lookup.h\"\n\n")
  string(APPEND _table "const MessageLookup& messages${_initial}${_rest}() {\n")
  string(APPEND _table "    // Built on the first use of the language and kept for the rest of the run.\n")
  string(APPEND _table "    static const MessageLookup table(QStringLiteral(\"${_lang}\"), {\n")
  foreach(_key IN LISTS _keys)
    _cpp_literal(_text "${_${_lang}_${_key}}")
    string(APPEND _table "        {u\"${_key}\", QStringLiteral(${_text})},\n")
  endforeach()
  string(APPEND _table "    });\n    return table;\n}\n")
  set(_table_${_lang} "${_table}")
endforeach()

file(MAKE_DIRECTORY "${OUT_DIR}")
file(WRITE "${OUT_DIR}/catalogue_keys.h" "${_header}")
file(WRITE "${OUT_DIR}/messages_en.cpp" "${_table_en}")
file(WRITE "${OUT_DIR}/messages_zh.cpp" "${_table_zh}")
