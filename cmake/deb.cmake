# What a Linux install holds, and the Debian package CPack makes of it
# (scripts/package-deb): the program, its desktop entry and icons, the
# AppStream metainfo, the man page and the Debian copyright and the changelog;
# cli/ adds the command line and its man page.
include(GNUInstallDirs)
set(linux_dir ${PROJECT_SOURCE_DIR}/packaging/linux)
set(icons_dir ${PROJECT_SOURCE_DIR}/app/icons)

install(FILES ${linux_dir}/quillmar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${linux_dir}/io.github.quillmar.Quillmar.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${icons_dir}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${icons_dir}/quillmar.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

include(${PROJECT_SOURCE_DIR}/cmake/gzipped_doc.cmake)
quillmar_gzipped_doc(quillmar.1)
quillmar_gzipped_doc(changelog)
install(FILES ${quillmar.1_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${linux_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
