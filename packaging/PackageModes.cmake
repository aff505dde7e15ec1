# Run by cpack, so that the package's modes do not depend on the umask of
# whoever builds it (cmake and cpack create folders and files masked by it):
#   LC_STEP staged (before the package is made): every folder of the staged
#     files 0755; the files keep the modes their install rules set;
#   LC_STEP made (each package made): the modes of the .deb's own members
#     (debian-binary, control.tar.*, data.tar.*), which cpack copies from its
#     scratch files, 0644 as dpkg-deb writes them.
if(LC_STEP STREQUAL "staged")
    file(GLOB_RECURSE lc_dirs LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
    foreach(lc_dir IN LISTS lc_dirs CPACK_TEMPORARY_INSTALL_DIRECTORY)
        if(IS_DIRECTORY "${lc_dir}" AND NOT IS_SYMLINK "${lc_dir}")
            file(CHMOD "${lc_dir}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
    return()
endif()

# An ar archive: "!<arch>\n", then each member a 60-byte header (name 16,
# time 12, owner 6, group 6, mode 8, size 10, "`\n") and its bytes, padded to
# an even length.
foreach(lc_deb IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${lc_deb}" lc_size)
    set(lc_offset 8)
    while(lc_offset LESS lc_size)
        file(READ "${lc_deb}" lc_header OFFSET ${lc_offset} LIMIT 60)
        string(SUBSTRING "${lc_header}" 48 10 lc_member_size)
        string(STRIP "${lc_member_size}" lc_member_size)
        if(NOT lc_member_size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${lc_deb}: no ar member header at byte ${lc_offset}")
        endif()
        math(EXPR lc_mode_at "${lc_offset} + 40")
        execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=$2 conv=notrunc status=none"
            sh "${lc_deb}" ${lc_mode_at} RESULT_VARIABLE lc_status)
        if(NOT lc_status EQUAL 0)
            message(FATAL_ERROR "${lc_deb}: could not set the mode of its member at byte ${lc_offset}")
        endif()
        math(EXPR lc_offset "${lc_offset} + 60 + ${lc_member_size} + ${lc_member_size} % 2")
    endwhile()
endforeach()
