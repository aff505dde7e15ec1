# The layers' rules, checked when configuring: a library may not reach what
# its layer must not know, through its own links or another of our libraries'.
# lc_forbid_links(<target> <regex> <what>) fails naming the offending link.
function(lc_forbid_links target pattern what)
    set(pending ${target})
    set(seen)
    while(pending)
        list(POP_FRONT pending item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        if(NOT item STREQUAL target AND item MATCHES "${pattern}")
            message(FATAL_ERROR "${target} must not link ${what}, but reaches ${item}")
        endif()
        if(TARGET ${item})
            foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
                get_target_property(links ${item} ${property})
                if(links)
                    list(APPEND pending ${links})
                endif()
            endforeach()
        endif()
    endwhile()
endfunction()

set(LC_ANY_QT "(^|[:/<,])Qt[0-9]*::|libQt[0-9]")
set(LC_WINDOW_SYSTEMS "(^|[:/<,])(Qt[0-9]*::Widgets|X11::)|libQt[0-9]Widgets|libX11|xcb|wayland")

function(lc_check_layers)
    # core/ and patterns/ know no toolkit at all.
    foreach(target core patterns)
        lc_forbid_links(${target} "${LC_ANY_QT}" "Qt")
    endforeach()
    # The run time knows no widgets and no window system: the trace tool runs it
    # without a display.
    lc_forbid_links(runtime "${LC_WINDOW_SYSTEMS}|^desktop" "widgets or a window system")
    lc_forbid_links(app "${LC_WINDOW_SYSTEMS}|^desktop" "widgets or a window system")
    # The raster is drawn by the trace tool too, with no widgets and no display.
    lc_forbid_links(surface "${LC_WINDOW_SYSTEMS}|^desktop" "widgets or a window system")
    lc_forbid_links(trace "^desktop" "the desktop layer")
endfunction()
# Deferred to the end of the top-level folder, when every target the links name exists.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL lc_check_layers)
