# Run by cpack before it packs the staged files (CPACK_PRE_BUILD_SCRIPTS). It
# makes the staging folders with the packer's umask (under 077 the .deb would
# install its folders readable by root only): each gets the modes Debian wants.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(folders "${CPACK_TEMPORARY_DIRECTORY}")
foreach(path IN LISTS staged)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
        list(APPEND folders "${path}")
    endif()
endforeach()
file(CHMOD ${folders} DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
