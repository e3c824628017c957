# 64-bit Windows with the mingw-w64 cross compiler (Debian:
# g++-mingw-w64-x86-64-posix). Tests run under wine64.
set(QEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
