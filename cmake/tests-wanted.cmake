# Sets VORBEX_TESTS. Asked for (BUILD_TESTING=ON), the tests need GoogleTest;
# not asked for, they are built if this is the top-level project and it is
# there. A cross build builds its own GoogleTest, from Debian's sources.
set(VORBEX_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built with the tests when cross-compiling")
if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest QUIET)
    set(gtest_hint "on Debian: apt-get install libgtest-dev")
elseif(EXISTS "${VORBEX_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt"
       AND (BUILD_TESTING OR (NOT DEFINED CACHE{BUILD_TESTING} AND PROJECT_IS_TOP_LEVEL)))
    set(BUILD_GMOCK OFF)
    set(INSTALL_GTEST OFF)
    # SYSTEM: its headers are outside the warnings, as an installed one's are.
    add_subdirectory("${VORBEX_GOOGLETEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/googletest"
                     EXCLUDE_FROM_ALL SYSTEM)
    # Like the tests' own code, it needs no more than -O1.
    target_compile_options(gtest PRIVATE -O1)
    target_compile_options(gtest_main PRIVATE -O1)
    set(GTest_FOUND TRUE)
else()
    set(gtest_hint "on Debian: apt-get install googletest, for ${VORBEX_GOOGLETEST_SOURCE_DIR}")
endif()

if(DEFINED CACHE{BUILD_TESTING})
    set(VORBEX_TESTS ${BUILD_TESTING})
    if(VORBEX_TESTS AND NOT GTest_FOUND)
        message(FATAL_ERROR "The tests need GoogleTest, which was not found. Install it "
                            "(${gtest_hint}) or configure with -DBUILD_TESTING=OFF.")
    endif()
elseif(PROJECT_IS_TOP_LEVEL)
    set(VORBEX_TESTS ${GTest_FOUND})
    if(NOT GTest_FOUND)
        message(STATUS "GoogleTest not found: building without the tests (${gtest_hint})")
    endif()
else()
    set(VORBEX_TESTS OFF)
endif()
