# Installation beyond the programs (their install rules sit with their
# targets): the desktop entry, the icon at each size and the AppStream
# metainfo, the manual pages; and the Debian package made by CPack (make
# package).
set(vantrel_app_id io.github.vantrel.Vantrel)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${vantrel_app_id}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${vantrel_app_id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "The Vantrel developers")
set(CPACK_PACKAGE_CONTACT "The Vantrel developers <vantrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sudoku solver inside a talking-machine console")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Dependencies come from the shared libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary above this and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vantrel solves sudoku puzzles inside six translucent windows: a grid behind a
sliding door, a red eye that speaks, a teletype console, a number palette and
a command panel. Drop digits on the grid or open a puzzle file, press
Ignation, and the console reveals the solution cell by cell.

Also contains vantrel-solve, which solves grid files on the command line, and
vantrel-stage, which runs the program headless from a script.")
include(CPack)
