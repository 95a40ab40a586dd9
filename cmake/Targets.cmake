# Target helpers. Every folder of the code is an "area": a library of its own, so that an area and
# its tests build without the rest of the tree.
#
#   qb_area(<target> [QT <modules...>] [DEPS <targets...>])     a folder of common/, app/ or engine/
#   qb_program(<target> [QT <modules...>] [DEPS <targets...>])  an executable area (runner/)
#   qb_test(<name> [DEPS <targets...>])       in tests/<same path>/  -> executable test_<name>
#   qb_benchmark(<name> [DEPS <targets...>])  in benchmarks/
#
# Sources are the *.cpp and *.h files of the folder (not of sub-folders, which are areas of their own).
#
# Qt modules: the base target links Qt Core only. An area names every other Qt module it uses with
# QT (Gui, Widgets, Network, Svg, Multimedia, ...), including those that the headers it includes
# from other areas need: the modules are private to the area, so their headers are on no other
# area's include path (a test gets the modules of the areas it names). Widgets brings Gui; Network
# also brings QCoro's network awaitables.
#
# Layers. Dependencies point down only. The layer of an area comes from its folder (the longest
# prefix below that matches); lowest first:
#
#   0  engine/hook                the contract between the host and the application library
#                                 (header-only; both sides compile against it)
#   1  common/utils               the foundation kit: no widgets kit (no QT Widgets), no application code
#   2  common/ui                  the widget kit
#   3  app/generated              generated texts and asset names
#   4  app/utils                  application utilities (no records, controllers or widgets of the app)
#   5  app/core                   records, API classes, controllers
#   6  app/page, app/router       screens and the route table that names them
#   7  engine                     the layer the host drives (loads the application library)
#   8  runner                     the host executable
#
# An area may depend on areas of its own layer and of lower layers; the configure step stops on a
# dependency on a higher layer. Inside a layer, dependencies must not form a cycle (the area_cycles
# test checks the whole graph).
#
# Declared dependencies: when an area's sources include a header of another area ("common/...",
# "app/...", "engine/...", by path from the source root), that area must be named in the area's own
# DEPS. Reaching it only through another dependency does not count: what a file includes, its area
# declares. A header outside every area, or a header of tests/ or benchmarks/, may not be included.
# The other way round, an area names only the areas its files include: a dependency no file includes
# is refused too. The configure step stops on each, naming the file, the header and the line to change.
#
# A header-only check builds every header of every area alone (test headers_compile_alone), with
# only its area's dependencies and without the precompiled header.

# Folder prefix -> layer. Keep in step with the table above and the README's Layout section.
set(QB_LAYER_PREFIXES
  "engine/hook=0"
  "common/utils=1"
  "common/ui=2"
  "app/generated=3"
  "app/utils=4"
  "app/core=5"
  "app/page=6"
  "app/router=6"
  "engine=7"
  "runner=8")
set(QB_LAYER_NAMES "host contract" "foundation kit (common/utils)" "widget kit (common/ui)"
    "generated (app/generated)" "application utilities (app/utils)" "application core (app/core)"
    "screens (app/page, app/router)" "engine" "runner")

# Known exceptions to the layer and declaration rules, each "<area> -> <area>: why". Every entry is
# a debt to pay off in the area that needs it; the configure step prints them.
set(QB_LAYER_ALLOW)

# Headers known not to compile alone, each "<header>=<the include it lacks>". The header check
# puts that include first in the translation units of the header's area and of every area that
# depends on it, so the rest of the tree stays checked. A debt of the header's owner; the configure
# step prints each entry.
set(QB_HEADER_CHECK_ALLOW)

option(QB_CHECK_HEADERS "Define the headers_compile_alone check" ON)
# This folder (the fixture projects of tests/structure include this file from elsewhere).
set(_QB_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(qb_setup_base)
  add_library(qb_base INTERFACE)
  target_link_libraries(qb_base INTERFACE
    Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json spdlog::spdlog fmt::fmt ICU::uc ICU::i18n)
  target_include_directories(qb_base INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_definitions(qb_base INTERFACE SPDLOG_FMT_EXTERNAL)

  # One precompiled header for the whole tree (Qt Core and the standard library only); every target
  # reuses it.
  add_library(qb_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_link_libraries(qb_pch PUBLIC qb_base)
  target_precompile_headers(qb_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
  # Writes the header's checksum for ccache (see the script).
  set_target_properties(qb_pch PROPERTIES CXX_COMPILER_LAUNCHER "${_QB_CMAKE_DIR}/pch_launcher.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
endfunction()

function(_qb_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

function(_qb_use_pch target)
  if(TARGET qb_pch)
    target_precompile_headers(${target} REUSE_FROM qb_pch)
  endif()
endfunction()

# The Qt targets of the module names given with QT.
function(_qb_qt_targets out)
  set(_targets)
  foreach(_m ${ARGN})
    if(NOT TARGET Qt6::${_m})
      message(FATAL_ERROR "QT ${_m}: there is no Qt module of that name (find_package(Qt6 COMPONENTS ${_m}) in the top CMakeLists.txt?)")
    endif()
    list(APPEND _targets Qt6::${_m})
    if(_m STREQUAL "Network")
      list(APPEND _targets QCoro6::Network)
    endif()
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# The layer of the folder `rel` (relative to the source root), or -1 when it lies in no layer.
function(_qb_layer_of out rel)
  set(_best -1)
  set(_best_len -1)
  foreach(_entry ${QB_LAYER_PREFIXES})
    string(REPLACE "=" ";" _pair "${_entry}")
    list(GET _pair 0 _prefix)
    list(GET _pair 1 _layer)
    string(LENGTH "${_prefix}" _len)
    if((rel STREQUAL _prefix OR rel MATCHES "^${_prefix}/") AND _len GREATER _best_len)
      set(_best ${_layer})
      set(_best_len ${_len})
    endif()
  endforeach()
  set(${out} ${_best} PARENT_SCOPE)
endfunction()

# Records an area for the layer, declaration and header checks.
function(_qb_register_area target rel)
  _qb_layer_of(_layer "${rel}")
  if(_layer EQUAL -1)
    message(FATAL_ERROR "Area ${target} (${rel}) lies in no layer. Add its folder to QB_LAYER_PREFIXES in "
                        "cmake/Targets.cmake (and to the README's Layout section).")
  endif()
  set_property(GLOBAL APPEND PROPERTY QB_AREAS ${target})
  set_property(GLOBAL PROPERTY QB_AREA_DIR_${target} "${rel}")
  set_property(GLOBAL PROPERTY QB_AREA_LAYER_${target} ${_layer})
  set_property(GLOBAL PROPERTY QB_AREA_DEPS_${target} ${ARGN})
  set_property(GLOBAL PROPERTY QB_AREA_OF_${rel} ${target})
endfunction()

function(qb_area target)
  cmake_parse_arguments(A "" "" "QT;DEPS" ${ARGN})
  _qb_sources(_src ${CMAKE_CURRENT_SOURCE_DIR})
  _qb_qt_targets(_qt ${A_QT})
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(_src MATCHES "\\.cpp(;|$)")
    add_library(${target} STATIC ${_src})
    # The Qt modules stay private: consumers link them, but do not see their headers.
    target_link_libraries(${target} PUBLIC qb_base ${A_DEPS} PRIVATE ${_qt})
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    _qb_use_pch(${target})
  else()
    # Headers only: whoever includes them uses their modules.
    add_library(${target} INTERFACE ${_src})
    target_link_libraries(${target} INTERFACE qb_base ${_qt} ${A_DEPS})
  endif()
  set_property(GLOBAL PROPERTY QB_AREA_QT_${target} ${_qt})
  set_property(GLOBAL PROPERTY QB_AREA_QT_NAMES_${target} ${A_QT})
  _qb_register_area(${target} "${_rel}" ${A_DEPS})
  # Collected so that vantrel_common and app link every area of their half of the tree.
  if(_rel MATCHES "^common/")
    set_property(GLOBAL APPEND PROPERTY QB_COMMON_AREAS ${target})
  elseif(_rel MATCHES "^app/")
    set_property(GLOBAL APPEND PROPERTY QB_APP_AREAS ${target})
  endif()
endfunction()

function(qb_program target)
  cmake_parse_arguments(A "" "" "QT;DEPS" ${ARGN})
  _qb_sources(_src ${CMAKE_CURRENT_SOURCE_DIR})
  _qb_qt_targets(_qt ${A_QT})
  add_executable(${target} ${_src})
  target_link_libraries(${target} PRIVATE qb_base ${_qt} ${A_DEPS})
  _qb_use_pch(${target})
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  _qb_register_area(${target} "${_rel}" ${A_DEPS})
endfunction()

# The tests' precompiled header (cmake/test_pch.h), made with the first test. clang only: it takes
# the per-test definitions Qt's test module adds (QT_TESTCASE_*) and those of the other Qt modules a
# test links on top of it, where GCC would refuse the header for them and parse it anew.
function(_qb_use_test_pch target)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT TARGET qb_pch)
    _qb_use_pch(${target})
    return()
  endif()
  if(NOT TARGET qb_test_pch)
    add_library(qb_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    # Qt's test module by its headers only: its definitions name each test's own folders.
    target_link_libraries(qb_test_pch PRIVATE qb_base Qt6::Widgets GTest::gtest GTest::gmock)
    target_include_directories(qb_test_pch SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(qb_test_pch PRIVATE QT_TESTLIB_LIB)
    target_precompile_headers(qb_test_pch PRIVATE ${_QB_CMAKE_DIR}/test_pch.h)
    get_target_property(_launcher qb_pch CXX_COMPILER_LAUNCHER)
    set_target_properties(qb_test_pch PROPERTIES CXX_COMPILER_LAUNCHER "${_launcher}")
  endif()
  target_precompile_headers(${target} REUSE_FROM qb_test_pch)
endfunction()

function(qb_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  _qb_sources(_src ${CMAKE_CURRENT_SOURCE_DIR})
  add_executable(test_${name} ${_src})
  target_link_libraries(test_${name} PRIVATE qb_test_support ${A_DEPS})
  # The Qt modules of the areas the test names.
  foreach(_dep ${A_DEPS})
    get_property(_qt GLOBAL PROPERTY QB_AREA_QT_${_dep})
    target_link_libraries(test_${name} PRIVATE ${_qt})
  endforeach()
  _qb_use_test_pch(test_${name})
  add_test(NAME ${name} COMMAND test_${name})
  set(_env "QT_QPA_PLATFORM=offscreen;QB_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output")
  if(QB_SANITIZE)
    # The leak checker runs at every test program's exit; the leaks of system libraries that are
    # theirs alone are named in the suppression file.
    list(APPEND _env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 300)
endfunction()

function(qb_benchmark name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark qb_base ${A_DEPS})
  foreach(_dep ${A_DEPS})
    get_property(_qt GLOBAL PROPERTY QB_AREA_QT_${_dep})
    target_link_libraries(bench_${name} PRIVATE ${_qt})
  endforeach()
  _qb_use_pch(bench_${name})
endfunction()

# Adds every folder below `root` that has a CMakeLists.txt of its own, except those below a
# "fixtures" folder (small projects that tests configure on their own).
function(qb_add_areas root)
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS ${root}/*/CMakeLists.txt)
  list(FILTER _lists EXCLUDE REGEX "/fixtures/")
  list(SORT _lists)
  foreach(_l ${_lists})
    get_filename_component(_d ${_l} DIRECTORY)
    add_subdirectory(${_d})
  endforeach()
endfunction()

# ---- the checks, run once every area is declared (qb_check_areas() at the end of the top CMakeLists)

function(_qb_layer_name out layer)
  list(GET QB_LAYER_NAMES ${layer} _name)
  set(${out} "${_name}" PARENT_SCOPE)
endfunction()

function(_qb_allowed out from to)
  set(_ok FALSE)
  foreach(_entry ${QB_LAYER_ALLOW})
    if(_entry MATCHES "^${from} -> ${to}:")
      set(_ok TRUE)
    endif()
  endforeach()
  set(${out} ${_ok} PARENT_SCOPE)
endfunction()

# The area whose folder is the folder of `header` (relative to the source root); empty when none.
function(_qb_area_of_header out header)
  get_filename_component(_dir "${header}" DIRECTORY)
  get_property(_area GLOBAL PROPERTY QB_AREA_OF_${_dir})
  set(${out} "${_area}" PARENT_SCOPE)
endfunction()

function(_qb_check_area area errors_var)
  set(_errors ${${errors_var}})
  get_property(_rel GLOBAL PROPERTY QB_AREA_DIR_${area})
  get_property(_layer GLOBAL PROPERTY QB_AREA_LAYER_${area})
  get_property(_deps GLOBAL PROPERTY QB_AREA_DEPS_${area})
  get_property(_areas GLOBAL PROPERTY QB_AREAS)
  _qb_layer_name(_layer_name ${_layer})

  # The widget kit starts at layer 2: below it an area draws nothing.
  get_property(_qt_names GLOBAL PROPERTY QB_AREA_QT_NAMES_${area})
  if("Widgets" IN_LIST _qt_names AND _layer LESS 2)
    list(APPEND _errors "${_rel}/CMakeLists.txt: ${area} (${_layer_name}) names QT Widgets, but widgets start at the widget kit (common/ui). Move what draws to an area of common/ui, or declare a small interface in ${area} that the widget kit fills at start-up.")
  endif()

  # Declared dependencies on a higher layer.
  foreach(_dep ${_deps})
    if(NOT _dep IN_LIST _areas)
      continue()
    endif()
    get_property(_dep_layer GLOBAL PROPERTY QB_AREA_LAYER_${_dep})
    _qb_allowed(_ok ${area} ${_dep})
    if(_dep_layer GREATER _layer AND NOT _ok)
      get_property(_dep_rel GLOBAL PROPERTY QB_AREA_DIR_${_dep})
      _qb_layer_name(_dep_layer_name ${_dep_layer})
      list(APPEND _errors "${_rel}/CMakeLists.txt: ${area} (${_layer_name}) depends on ${_dep} (${_dep_rel}, ${_dep_layer_name}), a higher layer. Move the code down, or declare a small interface in ${area}'s layer that the higher layer fills at start-up.")
    endif()
  endforeach()

  # What the sources include.
  set(_included)
  file(GLOB _files ${PROJECT_SOURCE_DIR}/${_rel}/*.cpp ${PROJECT_SOURCE_DIR}/${_rel}/*.h)
  foreach(_file ${_files})
    file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](common|app|engine|runner|tests|benchmarks)/")
    get_filename_component(_name ${_file} NAME)
    foreach(_line ${_lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]+)[\">].*$" "\\1" _header "${_line}")
      if(_header MATCHES "^(tests|benchmarks)/")
        list(APPEND _errors "${_rel}/${_name} includes ${_header}: product code never includes test or benchmark code.")
        continue()
      endif()
      _qb_area_of_header(_to "${_header}")
      if(NOT _to)
        list(APPEND _errors "${_rel}/${_name} includes ${_header}, which belongs to no area (is the path right?).")
        continue()
      endif()
      if(_to STREQUAL area)
        continue()
      endif()
      list(APPEND _included ${_to})
      _qb_allowed(_ok ${area} ${_to})
      if(_ok)
        continue()
      endif()
      get_property(_to_layer GLOBAL PROPERTY QB_AREA_LAYER_${_to})
      get_property(_to_rel GLOBAL PROPERTY QB_AREA_DIR_${_to})
      if(_to_layer GREATER _layer)
        _qb_layer_name(_to_layer_name ${_to_layer})
        list(APPEND _errors "${_rel}/${_name} includes ${_header}: ${area} (${_layer_name}) may not use ${_to} (${_to_rel}, ${_to_layer_name}), a higher layer. Move the code down, or declare a small interface in ${area}'s layer that the higher layer fills at start-up.")
      elseif(NOT _to IN_LIST _deps)
        list(APPEND _errors "${_rel}/${_name} includes ${_header} of area ${_to}, which is not in the DEPS of ${area}. Add ${_to} to qb_area(${area} DEPS ...) in ${_rel}/CMakeLists.txt.")
      endif()
    endforeach()
  endforeach()

  # Declared dependencies that no file includes.
  foreach(_dep ${_deps})
    if(_dep IN_LIST _areas AND NOT _dep IN_LIST _included)
      list(APPEND _errors "${_rel}/CMakeLists.txt: ${area} names ${_dep} in its DEPS, but no file of ${area} includes a header of it. Remove ${_dep} from qb_area(${area} DEPS ...).")
    endif()
  endforeach()
  set(${errors_var} ${_errors} PARENT_SCOPE)
endfunction()

# Whether `area` is `target` or depends on it, directly or not.
function(_qb_reaches out area target)
  if(area STREQUAL target)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  get_property(_deps GLOBAL PROPERTY QB_AREA_DEPS_${area})
  get_property(_areas GLOBAL PROPERTY QB_AREAS)
  foreach(_dep ${_deps})
    if(_dep IN_LIST _areas)
      _qb_reaches(_found ${_dep} ${target})
      if(_found)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# One object library per area that compiles each of its headers alone (twice, for the include
# guard), with the area's own dependencies and no precompiled header.
function(_qb_header_check area)
  get_property(_rel GLOBAL PROPERTY QB_AREA_DIR_${area})
  file(GLOB _headers RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${_rel}/*.h)
  if(NOT _headers)
    return()
  endif()
  # The includes allowed in first for headers known not to compile alone (QB_HEADER_CHECK_ALLOW).
  set(_prelude "")
  foreach(_entry ${QB_HEADER_CHECK_ALLOW})
    string(REPLACE "=" ";" _pair "${_entry}")
    list(GET _pair 0 _lacking)
    list(GET _pair 1 _include)
    _qb_area_of_header(_owner "${_lacking}")
    if(_owner)
      _qb_reaches(_reaches ${area} ${_owner})
      if(_reaches)
        string(APPEND _prelude "#include <${_include}>  // allowed for now: ${_lacking} lacks it\n")
      endif()
    endif()
  endforeach()
  set(_tus)
  foreach(_h ${_headers})
    string(MAKE_C_IDENTIFIER "${_h}" _id)
    set(_tu ${PROJECT_BINARY_DIR}/header_check/${_id}.cpp)
    set(_text "${_prelude}#include \"${_h}\"\n#include \"${_h}\"\n")
    if(EXISTS ${_tu})
      file(READ ${_tu} _old)
    else()
      set(_old "")
    endif()
    if(NOT _old STREQUAL _text)
      file(WRITE ${_tu} "${_text}")
    endif()
    list(APPEND _tus ${_tu})
    set_property(GLOBAL APPEND_STRING PROPERTY QB_HEADER_CHECK_MANIFEST "H ${_h} ${_id}.cpp\n")
  endforeach()
  add_library(qb_header_check_${area} OBJECT EXCLUDE_FROM_ALL ${_tus})
  get_target_property(_type ${area} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    # A program's headers see what the program links.
    get_target_property(_links ${area} LINK_LIBRARIES)
    target_link_libraries(qb_header_check_${area} PRIVATE ${_links})
  else()
    get_property(_qt GLOBAL PROPERTY QB_AREA_QT_${area})
    target_link_libraries(qb_header_check_${area} PRIVATE ${area} ${_qt})
  endif()
  # Not in unity batches either: each header is checked in a translation unit of its own. Parsing
  # is what is checked: the launcher compiles with -fsyntax-only (no code, no cache) and leaves an
  # empty object file, so a header is checked again only when it or what it includes changes.
  set_target_properties(qb_header_check_${area} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF
                        CXX_COMPILER_LAUNCHER ${_QB_CMAKE_DIR}/syntax_check.sh)
  target_compile_options(qb_header_check_${area} PRIVATE -O0 -g0)
  add_dependencies(qb_header_check qb_header_check_${area})
  set_property(GLOBAL APPEND_STRING PROPERTY QB_HEADER_CHECK_MANIFEST
               "O $<JOIN:$<TARGET_OBJECTS:qb_header_check_${area}>,\nO >\n")
endfunction()

function(qb_check_areas)
  get_property(_areas GLOBAL PROPERTY QB_AREAS)
  set(_errors)
  set(_graph)
  foreach(_area ${_areas})
    _qb_check_area(${_area} _errors)
    get_property(_rel GLOBAL PROPERTY QB_AREA_DIR_${_area})
    get_property(_layer GLOBAL PROPERTY QB_AREA_LAYER_${_area})
    get_property(_deps GLOBAL PROPERTY QB_AREA_DEPS_${_area})
    set(_area_deps)
    foreach(_dep ${_deps})
      if(_dep IN_LIST _areas)
        list(APPEND _area_deps ${_dep})
      endif()
    endforeach()
    string(REPLACE ";" " " _area_deps "${_area_deps}")
    string(APPEND _graph "${_area} ${_layer} ${_rel} :${_area_deps}\n")
  endforeach()
  foreach(_entry ${QB_LAYER_ALLOW})
    message(STATUS "Layer check: allowed for now: ${_entry}")
  endforeach()
  foreach(_entry ${QB_HEADER_CHECK_ALLOW})
    message(STATUS "Header check: allowed for now: ${_entry}")
  endforeach()
  if(_errors)
    list(LENGTH _errors _count)
    string(REPLACE ";" "\n  " _text "${_errors}")
    message(FATAL_ERROR "Layer check: ${_count} problem(s) with the areas' dependencies (layers and rules: "
                        "cmake/Targets.cmake):\n  ${_text}\n")
  endif()
  # The area graph, one area a line: "<target> <layer> <folder> :<area dependencies>"; the
  # area_cycles test reads it.
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/qb_area_graph.txt CONTENT "${_graph}")

  if(QB_CHECK_HEADERS)
    add_custom_target(qb_header_check)
    foreach(_area ${_areas})
      _qb_header_check(${_area})
    endforeach()
    # Which object file checks which header ("H <header> <source>", "O <object>"): scripts/check_headers.sh
    # builds only the objects of the headers a change can break.
    get_property(_manifest GLOBAL PROPERTY QB_HEADER_CHECK_MANIFEST)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/header_check/manifest.txt CONTENT "${_manifest}")
  endif()
endfunction()
