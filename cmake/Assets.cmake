# Assets we make ourselves at build time, from sources kept under app/assets (svg/, lottie/):
# pictures rendered from SVG by tools/svg_render, pictures copied under more than one name, and
# animation files zipped from their JSON. No built file is committed. Every file made here is
# listed in the asset manifest (qb_write_asset_manifest), which the asset test checks in the bundle.

# _qb_asset_rules(<target> <caller> <group size> <rule> <argument>...): cuts the arguments into
# groups of the given size, calls <rule> on each group (it adds the command and names its output in
# _qb_output), then lists the outputs in the manifest and makes <target> produce them.
function(_qb_asset_rules target caller size rule)
  set(_args ${ARGN})
  list(LENGTH _args _count)
  math(EXPR _rest "${_count} % ${size}")
  if(_count EQUAL 0 OR NOT _rest EQUAL 0)
    message(FATAL_ERROR "${caller}: give the arguments in groups of ${size}")
  endif()
  set(_outputs)
  while(_args)
    set(_group)
    foreach(_i RANGE 1 ${size})
      list(POP_FRONT _args _item)
      list(APPEND _group ${_item})
    endforeach()
    cmake_language(CALL ${rule} ${_group})
    list(APPEND _outputs ${_qb_output})
  endwhile()
  _qb_asset_target(${target} ${_outputs})
endfunction()

function(_qb_asset_target target)
  set_property(GLOBAL APPEND PROPERTY QB_ASSET_FILES ${ARGN})
  add_custom_target(${target} DEPENDS ${ARGN})
endfunction()

# qb_render_pictures(<target> <source.svg> <picture.png> <width> [<source.svg> <picture.png> <width> ...])
# makes <target> produce the pictures (each redrawn only when its source changes); the height follows
# the source's own aspect ratio.
function(qb_render_pictures target)
  _qb_asset_rules(${target} qb_render_pictures 3 _qb_render_picture ${ARGN})
endfunction()

function(_qb_render_picture svg png width)
  add_custom_command(OUTPUT ${png}
    COMMAND qb_svg_render ${svg} ${png} ${width}
    DEPENDS ${svg} qb_svg_render
    COMMENT "Rendering ${png}"
    VERBATIM)
  set(_qb_output ${png} PARENT_SCOPE)
endfunction()

# qb_copy_pictures(<target> <source dir> <output dir> <extension> <shape>: <name>... [<shape>: <name>...])
# copies <source dir>/<shape><extension> to <output dir>/<name><extension> for every name listed
# after the shape (one drawing that serves several names, such as the weather codes).
function(qb_copy_pictures target source_dir output_dir extension)
  set(_outputs)
  set(_shape "")
  foreach(_word IN LISTS ARGN)
    if(_word MATCHES "^(.+):$")
      set(_shape ${CMAKE_MATCH_1})
      if(NOT EXISTS ${source_dir}/${_shape}${extension})
        message(FATAL_ERROR "qb_copy_pictures: no ${source_dir}/${_shape}${extension}")
      endif()
    elseif(_shape STREQUAL "")
      message(FATAL_ERROR "qb_copy_pictures: name ${_word} comes before any shape")
    else()
      set(_out ${output_dir}/${_word}${extension})
      if(_out IN_LIST _outputs)
        message(FATAL_ERROR "qb_copy_pictures: ${_word} is given twice")
      endif()
      add_custom_command(OUTPUT ${_out}
        COMMAND ${CMAKE_COMMAND} -E copy ${source_dir}/${_shape}${extension} ${_out}
        DEPENDS ${source_dir}/${_shape}${extension}
        VERBATIM)
      list(APPEND _outputs ${_out})
    endif()
  endforeach()
  _qb_asset_target(${target} ${_outputs})
endfunction()

# qb_zip_assets(<target> <source.json> <archive> [<source.json> <archive> ...])
# packs each JSON file alone into a zip archive (whatever its extension), the entry named as the
# file; the fixed time stamp keeps the archive the same from build to build.
function(qb_zip_assets target)
  _qb_asset_rules(${target} qb_zip_assets 2 _qb_zip_asset ${ARGN})
endfunction()

function(_qb_zip_asset json zip)
  get_filename_component(_dir ${json} DIRECTORY)
  get_filename_component(_name ${json} NAME)
  get_filename_component(_out_dir ${zip} DIRECTORY)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out_dir}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip "--mtime=2020-01-01 00:00:00 UTC" ${_name}
    WORKING_DIRECTORY ${_dir}
    DEPENDS ${json}
    COMMENT "Packing ${zip}"
    VERBATIM)
  set(_qb_output ${zip} PARENT_SCOPE)
endfunction()

# qb_write_asset_manifest(<file>): one line per file the functions above make, for the asset test.
function(qb_write_asset_manifest file)
  get_property(_files GLOBAL PROPERTY QB_ASSET_FILES)
  list(JOIN _files "\n" _text)
  file(CONFIGURE OUTPUT ${file} CONTENT "${_text}\n" @ONLY)
endfunction()

# qb_picture_sheet(<target> <sheet.png> [<more pictures>...]): a target (not part of the default
# build) that lays every rendered picture and the extra ones given out on one sheet, on light and
# dark tiles and as the silhouette a tinting view makes of it, for a person to look at.
function(qb_picture_sheet target sheet)
  get_property(_files GLOBAL PROPERTY QB_ASSET_FILES)
  list(FILTER _files INCLUDE REGEX "\\.png$")
  add_custom_target(${target}
    COMMAND qb_picture_sheet ${sheet} ${_files} ${ARGN}
    DEPENDS qb_picture_sheet
    COMMENT "Laying the pictures out on ${sheet}"
    VERBATIM)
endfunction()
