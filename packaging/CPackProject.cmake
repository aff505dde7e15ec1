# Read by cpack when it runs. A package that names no maintainer says so on
# stderr, where `make package` shows it (configure's own notice goes to its
# standard output, which the Makefile hides).
if(CPACK_PACKAGE_CONTACT STREQUAL CPACK_LC_MAINTAINER_UNSET)
    message(NOTICE "linecircle: the package names no maintainer (\"${CPACK_PACKAGE_CONTACT}\"); "
                   "a distributor sets DEBFULLNAME and DEBEMAIL, or -DLINECIRCLE_MAINTAINER, when configuring")
endif()

# The time every file in the package carries.
# SOURCE_DATE_EPOCH as the environment gives it (as Debian's tools do), else
# the committer date of the last commit, so two builds of one commit give the
# same bytes.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    find_program(LC_GIT git)
    if(LC_GIT)
        execute_process(COMMAND ${LC_GIT} -C "${CPACK_LC_SOURCE_DIR}" log -1 --format=%ct
            OUTPUT_VARIABLE lc_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE lc_git_status ERROR_QUIET)
    endif()
    if(LC_GIT AND lc_git_status EQUAL 0 AND lc_epoch MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} "${lc_epoch}")
    else()
        message(WARNING "not a git checkout and no SOURCE_DATE_EPOCH: "
                        "the package's file times are today's")
    endif()
endif()
