# Who signs the package, for packaging/Package.cmake and its test.
# A package names no person unless told: its address is then in the .invalid
# domain, which exists to be certainly nobody's (RFC 2606).
set(LC_MAINTAINER_UNSET "No maintainer given <nobody@maintainer-unset.invalid>")

# lc_maintainer(<var> <given>): <given> when not empty; else "Name <address>"
# from DEBFULLNAME and DEBEMAIL as Debian's tools read them (DEBEMAIL may hold
# "Name <address>" itself); else LC_MAINTAINER_UNSET.
function(lc_maintainer var given)
    set(email "$ENV{DEBEMAIL}")
    set(name "$ENV{DEBFULLNAME}")
    if(NOT given STREQUAL "")
        set(result "${given}")
    elseif(email STREQUAL "")
        set(result "${LC_MAINTAINER_UNSET}")
    else()
        if(email MATCHES "^(.*[^ ]) *<([^>]+)>$")
            if(name STREQUAL "")
                set(name "${CMAKE_MATCH_1}")
            endif()
            set(email "${CMAKE_MATCH_2}")
        endif()
        if(name STREQUAL "")
            set(result "<${email}>")
        else()
            set(result "${name} <${email}>")
        endif()
    endif()
    set(${var} "${result}" PARENT_SCOPE)
endfunction()
