# A source file a line at a time, for the structure checks: qb_source_lines gives one list item a
# line, the characters a CMake list reads specially (; [ ] \) standing in for themselves; qb_source_line
# turns an item back into the line.
function(qb_source_lines out file)
  file(READ "${file}" _content)
  string(REPLACE ";" "<qb:semicolon>" _content "${_content}")
  string(REPLACE "[" "<qb:open>" _content "${_content}")
  string(REPLACE "]" "<qb:close>" _content "${_content}")
  string(REPLACE "\\" "<qb:backslash>" _content "${_content}")
  string(REPLACE "\n" ";" _lines "${_content}")
  set(${out} "${_lines}" PARENT_SCOPE)
endfunction()

function(qb_source_line out item)
  string(REPLACE "<qb:semicolon>" ";" item "${item}")
  string(REPLACE "<qb:open>" "[" item "${item}")
  string(REPLACE "<qb:close>" "]" item "${item}")
  string(REPLACE "<qb:backslash>" "\\" item "${item}")
  set(${out} "${item}" PARENT_SCOPE)
endfunction()

# The sources (.h and .cpp) below the folders, relative to the root, each folder's sorted; a folder
# that is not there stops the check.
function(qb_source_files out root)
  set(_all)
  foreach(_folder ${ARGN})
    if(NOT IS_DIRECTORY "${root}/${_folder}")
      message(FATAL_ERROR "No folder ${_folder} under ${root}.")
    endif()
    file(GLOB_RECURSE _files RELATIVE "${root}" "${root}/${_folder}/*.h" "${root}/${_folder}/*.cpp")
    list(SORT _files)
    list(APPEND _all ${_files})
  endforeach()
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()
