cmake_minimum_required(VERSION 3.25)
# Fails when code gives a text size in points. Every size the screens use is in logical pixels (a
# style sheet's "12pt" draws a third larger than "12px" at 96 dpi and more on a denser screen); the
# one place a size becomes points is the text-style conversion, which turns a fractional pixel size
# into the point size giving those pixels (TextStyle::setFontPixelSize).
#
#   cmake -DROOT=<source root> "-DFOLDERS=<folder;...>" [-DALLOWED=<file;...>] -P check_font_points.cmake
#
# Outside comments, a line counts when it calls setPointSize or setPointSizeF, or holds a string
# literal with a CSS font size in points ("font-size: 12pt", "font-size:%1pt"). ALLOWED names the
# files that may (the conversion itself).
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "Give ROOT and FOLDERS.")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source_lines.cmake)

set(_call "setPointSizeF?[ \t]*\\(")
set(_css "\"[^\"]*font-size[ \t]*:[ \t]*[0-9.%]+[0-9]*pt")

qb_lines_matching(_offenders "${ROOT}" "(${_call}|${_css})" "(setPointSize|font-size)" ${FOLDERS})

if(_offenders)
  list(LENGTH _offenders _count)
  list(JOIN _offenders "\n  " _text)
  message(FATAL_ERROR "${_count} text size(s) given in points:\n  ${_text}\n"
                      "Give sizes in logical pixels: QFont::setPixelSize, a style's \"px\", or "
                      "TextStyle::setFontPixelSize for a fractional size.")
endif()
