# The Linux desktop program that the Qt backend makes: its icon, install rules and Debian package.
include(GNUInstallDirs)
install(TARGETS Melquiz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped as Debian's own tools strip, compiler notes (.comment, .note) included.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            --strip-unneeded
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Melquiz\"
                    COMMAND_ERROR_IS_FATAL ANY)
endif()")

# The icon at the sizes icon themes and window managers use, drawn from the one SVG: installed
# in the theme, and built into the program already decoded (vcl/qt/IconPixels.cpp), so that it
# reads no image file at start.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_files)
foreach(size 16 24 32 48 64 128)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}/${MELQUIZ_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                ${PROJECT_SOURCE_DIR}/packaging/${MELQUIZ_APP_ID}.svg
        DEPENDS packaging/${MELQUIZ_APP_ID}.svg VERBATIM)
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icons/ProgramIcon.h
    COMMAND melquiz_icon_pixels ${CMAKE_BINARY_DIR}/icons/ProgramIcon.h ${icon_files}
    DEPENDS melquiz_icon_pixels ${icon_files} VERBATIM)
target_sources(melquiz_vcl PRIVATE ${CMAKE_BINARY_DIR}/icons/ProgramIcon.h)
target_include_directories(melquiz_vcl PRIVATE ${CMAKE_BINARY_DIR}/icons)

# The manual page and the changelog, compressed as Debian keeps them.
find_program(GZIP gzip REQUIRED)
foreach(doc Melquiz.1 changelog)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${doc}.gz
        COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/${doc} > ${CMAKE_BINARY_DIR}/${doc}.gz
        DEPENDS packaging/${doc})
endforeach()
add_custom_target(melquiz_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/Melquiz.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/Melquiz.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/melquiz)
install(FILES packaging/${MELQUIZ_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${MELQUIZ_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/${MELQUIZ_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/melquiz RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME melquiz)
set(CPACK_PACKAGE_VENDOR "Melquiz developers")
set(CPACK_PACKAGE_CONTACT "Melquiz developers <melquiz@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "capital-cities quiz for one player")
set(CPACK_PACKAGE_DESCRIPTION "A one-window quiz: five questions on capital cities, a score, and\n the score kept in Score.txt. A small teaching example.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.org/melquiz)
# Library dependencies come from what the binary links; the font is used by name only.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
