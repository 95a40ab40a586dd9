# Target helpers. Every folder of the code is an "area": a static library of its own, so that an
# area and its tests build without the rest of the tree.
#
#   qb_area(<target> [DEPS <targets...>])     in common/utils/<area>/ or app/.../<area>/
#   qb_test(<name> [DEPS <targets...>])       in tests/<same path>/  -> executable test_<name>
#   qb_benchmark(<name> [DEPS <targets...>])  in benchmarks/
#
# Sources are the *.cpp and *.h files of the folder (not of sub-folders, which are areas of their own).

function(qb_setup_base)
  add_library(qb_base INTERFACE)
  target_link_libraries(qb_base INTERFACE
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Sql Qt6::Svg Qt6::Charts
    QCoro6::Core QCoro6::Network nlohmann_json::nlohmann_json spdlog::spdlog fmt::fmt
    ICU::uc ICU::i18n)
  target_include_directories(qb_base INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_definitions(qb_base INTERFACE SPDLOG_FMT_EXTERNAL)

  # One precompiled header for the whole tree; every target reuses it.
  add_library(qb_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_link_libraries(qb_pch PUBLIC qb_base)
  target_precompile_headers(qb_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
endfunction()

function(_qb_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

function(_qb_use_pch target)
  target_precompile_headers(${target} REUSE_FROM qb_pch)
endfunction()

function(qb_area target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  _qb_sources(_src ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${target} STATIC ${_src})
  target_link_libraries(${target} PUBLIC qb_base ${A_DEPS})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  _qb_use_pch(${target})
  # Collected so that vantrel_common and app link every area of their half of the tree.
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(_rel MATCHES "^common/")
    set_property(GLOBAL APPEND PROPERTY QB_COMMON_AREAS ${target})
  elseif(_rel MATCHES "^app/")
    set_property(GLOBAL APPEND PROPERTY QB_APP_AREAS ${target})
  endif()
endfunction()

function(qb_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  _qb_sources(_src ${CMAKE_CURRENT_SOURCE_DIR})
  add_executable(test_${name} ${_src})
  target_link_libraries(test_${name} PRIVATE qb_test_support ${A_DEPS})
  _qb_use_pch(test_${name})
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QB_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output"
    TIMEOUT 300)
endfunction()

function(qb_benchmark name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark qb_base ${A_DEPS})
  _qb_use_pch(bench_${name})
endfunction()

# Adds every folder below `root` that has a CMakeLists.txt of its own.
function(qb_add_areas root)
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS ${root}/*/CMakeLists.txt)
  list(SORT _lists)
  foreach(_l ${_lists})
    get_filename_component(_d ${_l} DIRECTORY)
    add_subdirectory(${_d})
  endforeach()
endfunction()
