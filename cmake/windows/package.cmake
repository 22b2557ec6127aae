# The portable Windows folder, and the zip CPack makes of it
# (scripts/package-windows): the program, the Qt DLLs and plugins it loads,
# Qt's own dialog translations, the MinGW runtime, ffmpeg and ffprobe, a
# short guide and the licences.
install(TARGETS quillmar quillmar-cli RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  install(FILES ${dll_path} DESTINATION .)
endforeach()
# Debian's .qm files are platform-free.
install(FILES /usr/share/qt6/translations/qtbase_zh_CN.qm /usr/share/qt6/translations/qtbase_zh_TW.qm
              /usr/share/qt6/translations/qtbase_en.qm
        DESTINATION translations)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/qt.conf ${CMAKE_CURRENT_LIST_DIR}/说明.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION licenses RENAME Quillmar-MIT.txt)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION licenses RENAME Qt-LGPL-3.0.txt)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION licenses RENAME GPL-3.0.txt)
# The MinGW runtime beside the program: libstdc++ and libgcc under the GPL
# with the GCC Runtime Library Exception, winpthreads under its own terms,
# as Debian's packages of them state.
install(FILES /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright DESTINATION licenses
        RENAME MinGW-libstdc++-libgcc.txt)
install(FILES /usr/share/doc/mingw-w64-x86-64-dev/copyright DESTINATION licenses RENAME MinGW-winpthreads.txt)
# ffmpeg.exe and ffprobe.exe as scripts/build-ffmpeg-windows made them: GPL
# programs, so their licences and what they were built from go with them.
set(ffmpeg ${QUILLMAR_FFMPEG_PREFIX})
install(PROGRAMS ${ffmpeg}/bin/ffmpeg.exe ${ffmpeg}/bin/ffprobe.exe DESTINATION .)
install(FILES ${ffmpeg}/licenses/GPL-2.txt DESTINATION licenses RENAME ffmpeg-x264-GPL-2.0.txt)
install(FILES ${ffmpeg}/licenses/ffmpeg-LICENSE.md ${ffmpeg}/licenses/x264-COPYING.txt
              ${ffmpeg}/licenses/dav1d-COPYING.txt ${ffmpeg}/licenses/zimg-COPYING.txt DESTINATION licenses)
install(FILES ${ffmpeg}/BUILD-INFO.txt DESTINATION licenses RENAME ffmpeg-build.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME quillmar-${PROJECT_VERSION}-windows-x64)
# Debug symbols are most of the DLLs' size and no use to a user; CPack's own
# stripping reaches only our targets, not the DLLs and programs we bundle.
set(CPACK_QUILLMAR_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip_debug.cmake)
include(CPack)
