# Run by cpack after it has made a package (CPACK_POST_BUILD_SCRIPTS). In the
# ar headers of a .deb's members cpack writes the modes that the packer's
# umask gave their files: they are set to 100644 in place.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode" "100644  ")
    file(SIZE "${package}" package_size)
    # After the magic "!<arch>\n", each member: a header of 60 characters
    # (name 16, date 12, owner 6, group 6, mode 8, size 10, "`\n"), its data,
    # and a newline after data of odd length.
    set(offset 8)
    while(offset LESS package_size)
        file(READ "${package}" header OFFSET ${offset} LIMIT 60)
        string(SUBSTRING "${header}" 40 8 mode)
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        if(NOT size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package}: no ar member header at ${offset}")
        endif()
        if(NOT mode STREQUAL "100644  ")
            math(EXPR mode_offset "${offset} + 40")
            execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_offset} count=8
                                    conv=notrunc status=none
                            INPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode"
                            COMMAND_ERROR_IS_FATAL ANY)
        endif()
        math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
    endwhile()
endforeach()
