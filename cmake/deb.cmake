# What a Linux install holds, and the Debian package CPack makes of it
# (scripts/package-deb): the program and the command line, its desktop entry and icons, the
# AppStream metainfo, the man page and the Debian copyright and the changelog.
include(GNUInstallDirs)
set(linux_dir ${PROJECT_SOURCE_DIR}/packaging/linux)
set(icons_dir ${PROJECT_SOURCE_DIR}/app/icons)

install(FILES ${linux_dir}/quillmar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${linux_dir}/io.github.quillmar.Quillmar.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${icons_dir}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${icons_dir}/quillmar.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian wants the man page and the changelog compressed the same way every
# time (gzip -9n: no name, no time).
set(VERSION ${PROJECT_VERSION})
foreach(doc quillmar.1 quillmar-cli.1 changelog)
  configure_file(${linux_dir}/${doc} ${CMAKE_CURRENT_BINARY_DIR}/packaging/${doc} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/${doc}.gz
                     COMMAND gzip -9n -c ${CMAKE_CURRENT_BINARY_DIR}/packaging/${doc} > packaging/${doc}.gz
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/${doc} VERBATIM)
endforeach()
add_custom_target(linux_docs ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/quillmar.1.gz
                                         ${CMAKE_CURRENT_BINARY_DIR}/packaging/quillmar-cli.1.gz
                                         ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/quillmar.1.gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/quillmar-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${linux_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME changelog.gz)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quillmar developers <quillmar@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/quillmar/quillmar)
# The libraries the program links, as dpkg-shlibdeps finds them; ffmpeg,
# which it runs; and Qt's own translations, without which the file dialogs'
# and boxes' buttons are English.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, qt6-translations-l10n")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut videos into fixed-length segments and HLS playlists")
set(CPACK_PACKAGE_DESCRIPTION "Quillmar cuts video files into segments of a fixed duration by running
ffmpeg, optionally together with an HLS playlist (m3u8) for playback on the
web. One window (in Simplified Chinese) takes one video, several, or a
folder; the segments go into an out_slices folder beside each source.
quillmar-cli does the same from the command line, for scripts and servers.")
include(CPack)
