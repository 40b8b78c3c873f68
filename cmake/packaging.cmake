# `cpack` in a release build makes the packages, with the commands and not
# the reader: a .deb and a .tar.gz on Linux, a .zip for Windows, a .tar.gz for
# macOS. Their time stamps are the source's date, so that two builds of the
# same source give the same bytes.
include(${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake)
vorbex_source_date_epoch(VORBEX_SOURCE_DATE_EPOCH ${PROJECT_SOURCE_DIR})
message(STATUS "Packages are dated ${VORBEX_SOURCE_DATE_EPOCH}, from ${VORBEX_SOURCE_DATE_EPOCH_FROM}")
set(CPACK_VORBEX_SOURCE_DATE_EPOCH ${VORBEX_SOURCE_DATE_EPOCH})
set(CPACK_PACKAGE_NAME vorbex)
set(CPACK_PACKAGE_VENDOR "the vorbex maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 80 characters, as Debian's package descriptions want.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "vorbex reads a D88 floppy-disk image, gathers the sector data of tracks\n"
    "5 to 152 of its first two disks, finds the embedded files in that data and\n"
    "writes each one, unchanged, to a file of its own (ZT000, ZT001, ...) in the\n"
    "current folder, printing each name. vorbex-inspect says what vorbex would\n"
    "write for each of many images, and why it writes no more: the disks, the\n"
    "tracks loaded, near misses and damage, as text or JSON Lines.")
set(VORBEX_PACKAGE_CONTACT "vorbex maintainers <maintainers@users.noreply.c-seed-5540e60f.example>"
    CACHE STRING "The maintainer named in the packages")
set(CPACK_PACKAGE_CONTACT "${VORBEX_PACKAGE_CONTACT}")
# The modes in the packages are Debian's, whatever the umask of whoever packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/packaging-staged-modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/packaging-deb-modes.cmake)
# One package of the components that packaging-per-generator.cmake lists.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/packaging-per-generator.cmake)

if(WIN32)
    # The licence and the copyright file (which names the runtime linked in,
    # whose licences ask for their notices) as .txt, which a double click opens.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_COMPONENTS_ALL vorbex_zip)
    install(TARGETS vorbex vorbex-inspect RUNTIME DESTINATION . COMPONENT vorbex_zip
            EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . COMPONENT vorbex_zip
            EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt
            COMPONENT vorbex_zip EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright DESTINATION . RENAME COPYRIGHT.txt
            COMPONENT vorbex_zip EXCLUDE_FROM_ALL)
endif()
if(NOT CMAKE_SYSTEM_NAME MATCHES "^(Linux|Darwin)$")
    include(CPack)
    return()
endif()

# The manual pages go in gzip'ed at the highest level, without a time stamp
# in the header, as Debian wants them (man on macOS reads them so too).
find_program(VORBEX_GZIP gzip REQUIRED)
set(package_dir ${PROJECT_BINARY_DIR}/package)
set(package_files)
foreach(page IN ITEMS vorbex vorbex-inspect)
    add_custom_command(
        OUTPUT ${package_dir}/${page}.1.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/${page}.1 ${package_dir}/${page}.1
        COMMAND ${VORBEX_GZIP} -9nf ${package_dir}/${page}.1
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1
        VERBATIM)
    list(APPEND package_files ${package_dir}/${page}.1.gz)
endforeach()

# The pages, the copyright file and on Linux the README go in every package,
# from a component of each package's own (an archive lists a folder again for
# each component that fills it); the .tar.gz has the licence too.
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vorbex)
if(CMAKE_SYSTEM_NAME STREQUAL "Darwin")
    # Named for the processor: vorbex-VERSION-macos-arm64 or -macos-x86_64.
    set(CPACK_GENERATOR TGZ)
    string(REPLACE aarch64 arm64 CPACK_SYSTEM_NAME macos-${CMAKE_SYSTEM_PROCESSOR})
    set(docs_components vorbex_archive_docs)
    set(docs ${PROJECT_SOURCE_DIR}/docs/copyright)
else()
    set(CPACK_GENERATOR DEB TGZ)
    set(docs_components vorbex_package_docs vorbex_archive_docs)
    set(docs ${PROJECT_SOURCE_DIR}/docs/copyright ${PROJECT_SOURCE_DIR}/README.md)
endif()
foreach(component IN LISTS docs_components)
    install(FILES ${package_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${component} EXCLUDE_FROM_ALL)
    install(FILES ${docs} DESTINATION ${doc_dir} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir}
        COMPONENT vorbex_archive_docs EXCLUDE_FROM_ALL)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # A cross build's .deb is named for the machine it is built for, which
    # its toolchain file names in Debian's words: cpack would name this one.
    if(CMAKE_CROSSCOMPILING AND NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
        message(STATUS "No .deb: set CPACK_DEBIAN_PACKAGE_ARCHITECTURE for this cross build")
        set(CPACK_GENERATOR TGZ)
    endif()
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # Depends names the libraries the commands link at run time: none for
    # the GNU release build, which is static (driver/CMakeLists.txt); any
    # other gets them from dpkg-shlibdeps, which knows this machine's only.
    if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Release"))
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    endif()
    # The changelog entry is dated with the source: string(TIMESTAMP) takes
    # SOURCE_DATE_EPOCH when it is set.
    set(ENV{SOURCE_DATE_EPOCH} ${VORBEX_SOURCE_DATE_EPOCH})
    string(TIMESTAMP VORBEX_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.Debian.in ${package_dir}/changelog.Debian
                   @ONLY)
    add_custom_command(
        OUTPUT ${package_dir}/changelog.Debian.gz
        COMMAND ${VORBEX_GZIP} -9nkf ${package_dir}/changelog.Debian
        DEPENDS ${package_dir}/changelog.Debian
        VERBATIM)
    list(APPEND package_files ${package_dir}/changelog.Debian.gz)
    install(FILES ${package_dir}/changelog.Debian.gz DESTINATION ${doc_dir}
            COMPONENT vorbex_debian EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME vorbex
            COMPONENT vorbex_debian EXCLUDE_FROM_ALL)
endif()
add_custom_target(vorbex_package_files ALL DEPENDS ${package_files})
include(CPack)
