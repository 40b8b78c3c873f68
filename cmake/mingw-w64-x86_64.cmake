# Cross-building vorbex.exe for 64-bit Windows with Debian's mingw-w64
# (package g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The POSIX-threads flavour, whose libstdc++ is the complete one. GoogleTest's
# project enables C as well, which must not get the host's.
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The .exe carries its runtime, so it runs on a Windows without mingw's DLLs;
# its PE header's time stamp stays zero, so that two builds are the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# CTest runs the test programs under wine, test discovery too; the tests start
# vorbex.exe themselves. Debian may keep the 64-bit loader outside PATH.
find_program(VORBEX_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VORBEX_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VORBEX_WINE64})
endif()
