# 64-bit Windows: the same sources, for Wine where 32-bit programs cannot run.
# wine64 is named itself, since the wine wrapper prefers the 32-bit loader.
set(MINGW_ARCH x86_64)
set(TARNSET_WINDOWS_BITS 64)
set(TARNSET_WINE /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
