# Pictures the code names that we draw ourselves: the SVG source is kept under app/assets/svg and
# rendered to the PNG at build time by tools/svg_render, so no rendered copy is committed.
#
#   qb_render_pictures(<target> <source.svg> <picture.png> <width> [<source.svg> <picture.png> <width> ...])
#
# makes <target> produce the pictures (each redrawn only when its source changes).
function(qb_render_pictures target)
  set(_args ${ARGN})
  set(_outputs)
  list(LENGTH _args _count)
  while(_count GREATER 0)
    if(_count LESS 3)
      message(FATAL_ERROR "qb_render_pictures: give a source, a picture and a width for each picture")
    endif()
    list(POP_FRONT _args _svg _png _width)
    add_custom_command(OUTPUT ${_png}
      COMMAND qb_svg_render ${_svg} ${_png} ${_width}
      DEPENDS ${_svg} qb_svg_render
      COMMENT "Rendering ${_png}"
      VERBATIM)
    list(APPEND _outputs ${_png})
    list(LENGTH _args _count)
  endwhile()
  add_custom_target(${target} DEPENDS ${_outputs})
endfunction()
