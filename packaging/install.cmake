# SPDX-License-Identifier: GPL-3.0-or-later
# Installation beyond the programs (their install rules sit with their
# targets): the desktop entry, the icon at each size, the AppStream metainfo,
# the MIME types of other programs' puzzle files and the manual pages. The Debian package (debian/, make package) installs
# the same through cmake --install.
set(vantrel_app_id io.github.vantrel.Vantrel)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${vantrel_app_id}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${vantrel_app_id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The .sdk and .ss files, named for the file managers.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${vantrel_app_id}.mime.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME ${vantrel_app_id}.xml)
foreach(size 16 32 48 64 128)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/vantrel-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME vantrel.png)
endforeach()

# The manual pages, written in scdoc (docs/man/*.6.scd), installed as roff,
# uncompressed (the Debian package compresses them). scdoc dates a page by
# SOURCE_DATE_EPOCH when it is set.
find_program(SCDOC scdoc)
if(SCDOC)
    set(man_pages)
    foreach(page vantrel vantrel-solve vantrel-stage)
        set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.6.scd)
        set(roff ${CMAKE_BINARY_DIR}/man/${page}.6)
        add_custom_command(OUTPUT ${roff}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
            COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" ${SCDOC} ${source} ${roff}
            DEPENDS ${source}
            COMMENT "Manual page ${page}(6)"
            VERBATIM)
        list(APPEND man_pages ${roff})
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${man_pages})
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
    message(WARNING "scdoc is missing, so are the manual pages: run tools/install-deps (package scdoc)")
endif()
