# 32-bit Windows, the tool's own target.
set(MINGW_ARCH i686)
set(TARNSET_WINDOWS_BITS 32)
set(TARNSET_WINE wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
