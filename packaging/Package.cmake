# `make package` (cpack -G DEB in the build folder): a Debian package of this
# very build, and its -dbgsym package with the detached debug information.
# Included from the top-level CMakeLists.txt.

# Who signs the package. A distributor says so, as Debian's tools are told:
# DEBFULLNAME and DEBEMAIL in the environment when the build folder is
# configured, or -DLINECIRCLE_MAINTAINER="Name <address>". Without either,
# the package names no person: its address is in the .invalid domain, which
# exists to be certainly nobody's (RFC 2606).
set(LINECIRCLE_MAINTAINER "" CACHE STRING
    "The Debian package's Maintainer and its changelog's signer, Name <address> (default: DEBFULLNAME and DEBEMAIL)")
include(${CMAKE_CURRENT_LIST_DIR}/Maintainer.cmake)
lc_maintainer(LC_MAINTAINER "${LINECIRCLE_MAINTAINER}")
if(LC_MAINTAINER STREQUAL LC_MAINTAINER_UNSET)
    message(STATUS "No package maintainer given (DEBFULLNAME and DEBEMAIL, or "
                   "-DLINECIRCLE_MAINTAINER): the package names none")
endif()

# Folders 0755 and files 0644 or 0755 whatever the builder's umask. The files'
# modes are the install rules' own. Folders are asked for 0755, but cmake
# creates them masked by the umask, and cpack copies the umask's modes into
# the .deb's own members: PackageModes.cmake, run by cpack, sets both.
set(LC_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${LC_DIRECTORY_PERMISSIONS})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${LC_DIRECTORY_PERMISSIONS})
file(WRITE ${PROJECT_BINARY_DIR}/packaging/PackageStaged.cmake
    "set(LC_STEP staged)\ninclude(\"${CMAKE_CURRENT_LIST_DIR}/PackageModes.cmake\")\n")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/PackageMade.cmake
    "set(LC_STEP made)\ninclude(\"${CMAKE_CURRENT_LIST_DIR}/PackageModes.cmake\")\n")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/packaging/PackageStaged.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/packaging/PackageMade.cmake)

set(CPACK_PACKAGE_NAME linecircle)
set(CPACK_PACKAGE_VENDOR "the linecircle authors")
set(CPACK_PACKAGE_CONTACT "${LC_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_LINECIRCLE_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LINECIRCLE_PACKAGE_DEPENDS fonts-dejavu-core)
# The toolkit's own texts (a message box's buttons) in the user's language.
set(CPACK_DEBIAN_LINECIRCLE_PACKAGE_RECOMMENDS qt6-translations-l10n)

# Two packages, from the install rules' two components: linecircle, and
# linecircle-dbgsym with the programs' debug information under
# /usr/lib/debug/.build-id/, as Debian's own -dbgsym packages have it
# (packaging/CMakeLists.txt splits it off and strips the programs).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL linecircle dbgsym)
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_LINECIRCLE_PACKAGE_NAME linecircle)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_NAME linecircle-dbgsym)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_DEPENDS "linecircle (= ${PROJECT_VERSION})")
# Each package's description, its first line the synopsis. (The summary is
# left to CPack's default, which CPack does not put before them.)
set(CPACK_COMPONENT_LINECIRCLE_DESCRIPTION "line and circle patterns drawn on two windows
linecircle opens two windows, each with a row of push buttons. Each button
runs one routine that draws straight onto its window while you watch:
hatching, diagonals, a fan of lines, nested rectangles, concentric circles,
a green ball rolling across the window and back, and two ways of clearing.
.
The package also holds linecircle-trace, which runs the same windows without
a display and prints every call they make.")
set(CPACK_COMPONENT_DBGSYM_DESCRIPTION "debug symbols for linecircle
The debug information of linecircle and linecircle-trace, where debuggers
look for it by the programs' build ids.")

# Run by cpack itself: the file times in the package are the last commit's
# (SOURCE_DATE_EPOCH, unless the environment sets it already) ...
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProject.cmake)
set(CPACK_LC_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# ... and it tells whoever makes the package, on stderr, that it names nobody.
set(CPACK_LC_MAINTAINER_UNSET "${LC_MAINTAINER_UNSET}")

# The package holds what the install rules install; the build before it,
# `make package`, builds exactly those targets (in parallel), so neither cpack
# nor `make install` builds all the rest (tests, benchmarks) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
