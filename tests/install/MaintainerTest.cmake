cmake_minimum_required(VERSION 3.25)
# The Maintainer the package names for what the builder gives: the cache
# variable, DEBFULLNAME and DEBEMAIL, or nothing. Run with cmake -P.
# The addresses are in .invalid, the domain that is nobody's.
include(${CMAKE_CURRENT_LIST_DIR}/../../packaging/Maintainer.cmake)

set(failures 0)
# given | DEBFULLNAME | DEBEMAIL | expected
set(cases
    "||-|${LC_MAINTAINER_UNSET}"
    "|A Packager|-|${LC_MAINTAINER_UNSET}"
    "||a@packager.invalid|<a@packager.invalid>"
    "|A Packager|a@packager.invalid|A Packager <a@packager.invalid>"
    "||A Packager <a@packager.invalid>|A Packager <a@packager.invalid>"
    "|Another Name|A Packager <a@packager.invalid>|Another Name <a@packager.invalid>"
    "B Distributor <b@distributor.invalid>|A Packager|a@packager.invalid|B Distributor <b@distributor.invalid>"
)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 given)
    list(GET fields 1 name)
    list(GET fields 2 email)
    list(GET fields 3 expected)
    set(ENV{DEBFULLNAME} "${name}")
    if(email STREQUAL "-")
        unset(ENV{DEBEMAIL})
    else()
        set(ENV{DEBEMAIL} "${email}")
    endif()
    lc_maintainer(got "${given}")
    if(NOT got STREQUAL expected)
        message(SEND_ERROR "given '${given}', DEBFULLNAME '${name}', DEBEMAIL '${email}': "
                           "got '${got}', expected '${expected}'")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures EQUAL 0)
    message(STATUS "every maintainer case holds")
endif()
