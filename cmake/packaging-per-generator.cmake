# Read by cpack for each generator. Every time stamp that cpack writes (the
# members of the packages, the ar members of the .deb and the gzip headers)
# is the source's date, from SOURCE_DATE_EPOCH: the build tree's date unless
# the caller set one. A .zip holds local times: cpack packs in UTC.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED CPACK_VORBEX_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_VORBEX_SOURCE_DATE_EPOCH})
endif()
set(ENV{TZ} UTC0)

# The components that go in each package. The archives unpack into a folder
# of their own, vorbex-VERSION-SYSTEM/.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_COMPONENTS_ALL vorbex vorbex_package_docs vorbex_debian)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_COMPONENTS_ALL vorbex vorbex_archive_docs)
endif()
if(CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
