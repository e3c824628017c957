# Shared part of the mingw-w64 toolchain files: Debian's cross compilers
# with POSIX threads (std::thread and std::mutex need them), fully static
# programs and DLLs (nothing to ship beside qelNative.dll, not even
# libwinpthread-1.dll), wine as the emulator that runs tests and the JDK's
# jni.h with our own Windows jni_md.h.
#
# Set QEL_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR before including this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QEL_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${QEL_MINGW_TRIPLE}-objdump CACHE FILEPATH "objdump of the target")

set(CMAKE_FIND_ROOT_PATH /usr/${QEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_qel_static "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_qel_static}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_qel_static}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_qel_static}")

# JNI: the build machine's jni.h (it is the same on every platform) and
# our jni_md.h. FindJNI cannot look into a JDK for another platform.
if(NOT QEL_JNI_INCLUDE_DIRS)
  file(GLOB _qel_jni_h /usr/lib/jvm/*/include/jni.h)
  list(SORT _qel_jni_h)
  if(_qel_jni_h)
    list(GET _qel_jni_h 0 _qel_jni_h)
    get_filename_component(_qel_jdk_include "${_qel_jni_h}" DIRECTORY)
    set(QEL_JNI_INCLUDE_DIRS "${CMAKE_CURRENT_LIST_DIR}/../windows-jni;${_qel_jdk_include}"
        CACHE STRING "Include directories for jni.h and a Windows jni_md.h")
  endif()
endif()

# Tests run under wine: Debian keeps the 64-bit loader out of PATH. The
# prefix lives in the build tree; WINEDEBUG hides wine's notes about
# unimplemented corners but keeps its errors (a DLL not found).
find_program(QEL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QEL_WINE NAMES wine64 wine)
if(QEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=fixme-all ${QEL_WINE})
endif()
