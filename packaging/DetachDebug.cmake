# Run by the install rules (packaging/CMakeLists.txt) for one program:
#   LC_STEP strip: strips the installed program LC_INSTALLED (relative to the
#     prefix), its .comment section included;
#   LC_STEP debug: installs the debug information of the built program
#     LC_PROGRAM, its sections compressed, as lib/debug/.build-id/NN/REST.debug,
#     NNREST its build id.
set(lc_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(LC_STEP STREQUAL "strip")
    execute_process(COMMAND "${LC_OBJCOPY}" --strip-unneeded --remove-section=.comment
        "${lc_prefix}/${LC_INSTALLED}" RESULT_VARIABLE lc_status)
    if(NOT lc_status EQUAL 0)
        message(FATAL_ERROR "objcopy could not strip ${lc_prefix}/${LC_INSTALLED}")
    endif()
    return()
endif()

execute_process(COMMAND env LC_ALL=C "${LC_READELF}" -n "${LC_PROGRAM}"
    OUTPUT_VARIABLE lc_notes RESULT_VARIABLE lc_status)
if(NOT lc_status EQUAL 0 OR NOT lc_notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${LC_PROGRAM} has no build id")
endif()
set(lc_dir "${LC_SCRATCH}/${CMAKE_MATCH_1}")
set(lc_debug "${lc_dir}/${CMAKE_MATCH_2}.debug")
file(MAKE_DIRECTORY "${lc_dir}")
# Compressed (zlib), as Debian's dh_strip has them.
execute_process(COMMAND "${LC_OBJCOPY}" --only-keep-debug --compress-debug-sections
    --remove-section=.comment "${LC_PROGRAM}" "${lc_debug}" RESULT_VARIABLE lc_status)
if(NOT lc_status EQUAL 0)
    message(FATAL_ERROR "objcopy could not take the debug information of ${LC_PROGRAM}")
endif()
file(INSTALL "${lc_debug}" DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
