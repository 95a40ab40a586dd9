# Parses event_type_probe.cpp once per case with the compiler the project builds with: each wrong use
# of the bus must be refused with its own error (so a refusal for another reason, such as a missing
# include path, does not pass; the right use is the application's own code).
#   cmake -DCOMPILER=... -DINCLUDES=dir|dir|... -DPROBE=.../event_type_probe.cpp -P check_event_types.cmake
string(REPLACE "|" ";" _dirs "${INCLUDES}")
set(_flags -std=c++20 -fPIC -fsyntax-only)
foreach(_dir ${_dirs})
  list(APPEND _flags -I${_dir})
endforeach()

set(_cases wrongFire wrongListen unbound)
set(_expect_wrongFire "no matching member function for call to 'fireMessage'.*no known conversion from 'QString' to 'std::type_identity_t<XEventPayloadType<[^']*>>' \\(aka 'long long'\\)")
set(_expect_wrongListen "onMessage: the listener must take the EventMessage of the payload type its event is bound to")
set(_expect_unbound "undefined template 'XEventPayload<XEvent::location>'")
set(_failed "")
foreach(_case ${_cases})
  execute_process(COMMAND ${COMPILER} ${_flags} -DCASE_${_case}=1 ${PROBE}
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_result EQUAL 0)
    string(APPEND _failed "\n${_case}: compiled, but must be refused")
  elseif(NOT _out MATCHES "${_expect_${_case}}")
    string(APPEND _failed "\n${_case}: refused, but not with \"${_expect_${_case}}\":\n${_out}")
  else()
    message(STATUS "${_case}: refused as it must be")
  endif()
endforeach()
if(_failed)
  message(FATAL_ERROR "The event bus's payload types:${_failed}")
endif()
message(STATUS "Every wrong use of the bus is refused.")
