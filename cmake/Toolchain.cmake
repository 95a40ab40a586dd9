# Compiler cache, warnings and sanitizers shared by every target.
find_program(QB_CCACHE ccache)
if(QB_CCACHE)
  # Precompiled headers and ccache get along only with these sloppiness settings, and with the
  # header's checksum standing for the header (CCACHE_PCH_EXTSUM; cmake/pch_launcher.sh writes it).
  # Paths are hashed relative to the source folder so that a fresh clone elsewhere reuses the cache.
  set(_qb_launcher ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "CCACHE_PCH_EXTSUM=1"
      "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" "CCACHE_NOHASHDIR=1"
      ${QB_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_qb_launcher})
endif()

# The linker (-fuse-ld=): lld, the default, links the many test programs several times faster than
# GNU ld and places the start-up functions together (below). Empty leaves the compiler's default.
set(QB_LINKER "lld" CACHE STRING "Linker to use (lld, gold, bfd); empty for the compiler's default")
if(QB_LINKER STREQUAL "lld")
  find_program(QB_LLD NAMES ld.lld ld.lld-14)
  if(NOT QB_LLD)
    message(FATAL_ERROR "The linker lld was not found. Install the project's packages with 'bash scripts/setup.sh', "
                        "or configure with -DQB_LINKER= to use the compiler's default linker.")
  endif()
endif()
if(QB_LINKER)
  add_link_options(-fuse-ld=${QB_LINKER})
endif()

# Start-up locality: every function in a section of its own, so that lld can place the functions a
# start runs next to each other in the application library (app/entry/startup_order.txt, written by
# benchmarks/startup_order.py). Start-up then touches a few hundred kilobytes of its code instead of
# pages all over it. Sanitizer builds keep the plain layout.
set(QB_STARTUP_ORDER OFF)
if(QB_LINKER STREQUAL "lld" AND NOT QB_SANITIZE AND NOT WIN32)
  set(QB_STARTUP_ORDER ON)
  add_compile_options(-ffunction-sections)
endif()

add_compile_options(-Wall -Wextra -Winvalid-pch)
if(QB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang's undefined-behaviour set includes the function-type check, which it refuses on
    # coroutine code.
    add_compile_options(-fno-sanitize=function)
  endif()
endif()
