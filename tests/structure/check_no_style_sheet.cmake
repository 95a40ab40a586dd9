cmake_minimum_required(VERSION 3.25)
# Fails when application code writes a style sheet. Screens give their looks through the widget kit's
# typed setters (WidgetStyle: the theme's named styles, WidgetLook, SliderLook; KitPanel for painted
# surfaces); only the kit (common/ui) and the theme (common/utils/theme) turn looks into sheets.
#
#   cmake -DROOT=<source root> "-DFOLDERS=<folder;...>" -P check_no_style_sheet.cmake
#
# Outside comments, a line counts when it
#   - calls setStyleSheet (on any object, the application included), or sets the "styleSheet" property;
#   - holds a string literal with a style-sheet rule: a selector, "{", then a property and ":"
#     ("QToolButton{color:%1;}", "#chipBox { background: ...", "QSlider::groove:horizontal { ...").
# Rich text is not a style sheet: an HTML style attribute (<span style="color:...">) passes.
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "Give ROOT and FOLDERS.")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source_lines.cmake)

set(_call "(setStyleSheet[ \t]*\\(|setProperty[ \t]*\\([ \t]*\"styleSheet\")")
set(_rule "\"[^\"]*[A-Za-z0-9_*)][ \t]*{[ \t]*[a-z-]+[ \t]*:")

qb_lines_matching(_offenders "${ROOT}" "(${_call}|${_rule})" "(setStyleSheet|styleSheet|{)" ${FOLDERS})

if(_offenders)
  list(LENGTH _offenders _count)
  list(JOIN _offenders "\n  " _text)
  message(FATAL_ERROR "${_count} style sheet(s) written in application code:\n  ${_text}\n"
                      "Give the look through the kit's typed setters (WidgetStyle::setTextStyle, setBackground, "
                      "setLook, setSliderLook, setSeeThrough) or paint it (KitPanel); a look the kit lacks "
                      "becomes a typed setter of the kit.")
endif()
