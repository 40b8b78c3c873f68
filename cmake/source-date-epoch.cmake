# vorbex_source_date_epoch(OUT SOURCE_DIR) sets OUT to the time, in seconds
# since 1970, that the packages are dated with, and OUT_FROM to its source:
# SOURCE_DATE_EPOCH when the caller sets it; else in an archive made with `git
# archive`, its commit's, which git writes into cmake/source-date; else in a
# git checkout of vorbex itself (not of a repository it lies in), the last
# commit's; else the time of this configure run, which no other build shares.
function(vorbex_source_date_epoch out_var source_dir)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
            message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: $ENV{SOURCE_DATE_EPOCH}")
        endif()
        set(${out_var} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
        set(${out_var}_FROM "SOURCE_DATE_EPOCH" PARENT_SCOPE)
        return()
    endif()

    file(STRINGS "${source_dir}/cmake/source-date" archived LIMIT_COUNT 1)
    if(archived MATCHES "^[0-9]+$")
        set(${out_var} "${archived}" PARENT_SCOPE)
        set(${out_var}_FROM "the archive's commit" PARENT_SCOPE)
        return()
    endif()
    file(REAL_PATH "${source_dir}" source_dir)
    find_program(VORBEX_GIT git)
    mark_as_advanced(VORBEX_GIT)
    if(VORBEX_GIT)
        execute_process(COMMAND ${VORBEX_GIT} rev-parse --show-toplevel --git-path logs/HEAD
                        WORKING_DIRECTORY "${source_dir}" OUTPUT_VARIABLE git_paths
                        RESULT_VARIABLE git_rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        execute_process(COMMAND ${VORBEX_GIT} log -1 --no-show-signature --format=%ct
                        WORKING_DIRECTORY "${source_dir}" OUTPUT_VARIABLE commit_time
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(git_rc EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
            string(REPLACE "\n" ";" git_paths "${git_paths}")
            list(GET git_paths 0 top)
            list(GET git_paths 1 head_log)
            file(REAL_PATH "${top}" top)
        endif()
        if(top STREQUAL source_dir)
            set(${out_var} "${commit_time}" PARENT_SCOPE)
            set(${out_var}_FROM "the last commit" PARENT_SCOPE)
            # A commit or a checkout writes HEAD's log: configure again then,
            # so that a build tree never packs with another commit's date.
            get_filename_component(head_log "${head_log}" ABSOLUTE BASE_DIR "${source_dir}")
            if(EXISTS "${head_log}")
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
            endif()
            return()
        endif()
    endif()

    string(TIMESTAMP now "%s" UTC)
    set(${out_var} "${now}" PARENT_SCOPE)
    set(${out_var}_FROM "this configure run; set SOURCE_DATE_EPOCH for the same bytes" PARENT_SCOPE)
endfunction()
