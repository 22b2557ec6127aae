# Cross build of the program for 64-bit Windows with the same compilers as Qt;
# programs share the MinGW runtime DLLs with Qt's, one copy of each. Tests run
# under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-qt.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
# Qt for Windows lives outside the MinGW root (scripts/build-qt-windows).
if(QUILLMAR_QT_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${QUILLMAR_QT_PREFIX})
endif()
