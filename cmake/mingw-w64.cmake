# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX thread model, so that
# std::thread and std::mutex exist). The programs link the C++ runtime and winpthread
# statically and need no DLL beside them; CTest runs them under Wine.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OMBREL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OMBREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OMBREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${OMBREL_MINGW_PREFIX}-windres)

# Headers and libraries come from the MinGW sysroot only, never from the build machine;
# programs (msgfmt, bash) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${OMBREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Wine's loader is not on PATH in Debian's wine64 package.
find_program(OMBREL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(OMBREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OMBREL_WINE})
endif()
