# 32-bit Windows, the DLL a 32-bit Windows JVM loads, with the mingw-w64
# cross compiler (Debian: g++-mingw-w64-i686-posix). Its programs do not
# run on a 64-bit-only wine: it is built and its export table checked.
set(QEL_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
