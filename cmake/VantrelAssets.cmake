# SPDX-License-Identifier: GPL-3.0-or-later
# Embeds the program's images, sounds, string table and console font into an
# executable, uncompressed, so they can be read in place under ":/res/".
set(VANTREL_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)

# The console font: Debian's free Tahoma clone, copied in at build time.
set(VANTREL_CONSOLE_FONT /usr/share/wine/fonts/tahoma.ttf)

function(vantrel_embed_assets target)
    file(GLOB images CONFIGURE_DEPENDS ${VANTREL_RESOURCE_DIR}/images/*.png)
    file(GLOB sounds CONFIGURE_DEPENDS ${VANTREL_RESOURCE_DIR}/sounds/*.wav)
    file(GLOB icons CONFIGURE_DEPENDS ${VANTREL_RESOURCE_DIR}/icons/*.png)
    set(files ${images} ${sounds} ${icons} ${VANTREL_RESOURCE_DIR}/strings.tsv)
    qt_add_resources(${target} "${target}_assets"
        PREFIX "/res"
        BASE ${VANTREL_RESOURCE_DIR}
        FILES ${files}
        OPTIONS --no-compress)
    if(EXISTS ${VANTREL_CONSOLE_FONT})
        set_source_files_properties(${VANTREL_CONSOLE_FONT} PROPERTIES QT_RESOURCE_ALIAS "fonts/TAHOMA.ttf")
        qt_add_resources(${target} "${target}_font"
            PREFIX "/res"
            FILES ${VANTREL_CONSOLE_FONT}
            OPTIONS --no-compress)
    else()
        message(WARNING "${VANTREL_CONSOLE_FONT} is missing: run tools/install-deps (package fonts-wine)")
    endif()
endfunction()

# A test-only set of fixture files, under ":/res/test/".
function(vantrel_embed_fixtures target dir)
    file(GLOB_RECURSE fixtures CONFIGURE_DEPENDS ${dir}/*)
    qt_add_resources(${target} "${target}_fixtures"
        PREFIX "/res/test"
        BASE ${dir}
        FILES ${fixtures}
        OPTIONS --no-compress)
endfunction()
