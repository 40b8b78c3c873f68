# Cross-building vorbex for macOS with zig's clang, which carries the macOS
# headers and libSystem's link stubs, so no Apple SDK is needed. Included by
# zig-aarch64-macos.cmake and zig-x86_64-macos.cmake once they have set
# VORBEX_ZIG_ARCH. The zig is the one cmake/zig/package-lock.json pins
# (`npm ci` in cmake/zig), or $ZIG (cmake/zig/zig).
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR ${VORBEX_ZIG_ARCH})

# One script for each tool, calling zig; the compiler's arguments name the
# target. zig's ar writes the archive's index itself: Debian's GNU ranlib
# would spoil it for zig's linker, so none runs.
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig/c++ -target ${VORBEX_ZIG_ARCH}-macos)
set(CMAKE_AR ${CMAKE_CURRENT_LIST_DIR}/zig/ar CACHE FILEPATH "zig's ar")
set(CMAKE_CXX_ARCHIVE_FINISH "")
