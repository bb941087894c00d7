# The Debian package, built by `make deb` (packaging/deb.sh runs `cpack -G DEB`
# in a build folder of its own). It holds what `cmake --install` puts under
# /usr, reshaped by packaging/deb-stage.cmake as Debian wants it; `cmake
# --install` itself is left as it is.

# The package's version is the one the program shows (config.h), so that
# the two cannot drift apart.
include("${CMAKE_CURRENT_LIST_DIR}/debversion.cmake")
file(STRINGS "${CMAKE_SOURCE_DIR}/config.h" retratero_version_line
     REGEX "char version\\[[0-9]*\\] *= *\"")
if(NOT retratero_version_line MATCHES "= *\"([^\"]*)\"")
    message(FATAL_ERROR "config.h: no version text found")
endif()
set(RETRATERO_VERSION_TEXT "${CMAKE_MATCH_1}")
retratero_debian_version("${RETRATERO_VERSION_TEXT}" RETRATERO_UPSTREAM_VERSION)
string(REGEX MATCH "^[0-9.]+" retratero_number "${RETRATERO_UPSTREAM_VERSION}")
if(NOT retratero_number VERSION_EQUAL PROJECT_VERSION)
    message(WARNING "config.h says version ${retratero_number}, project() says ${PROJECT_VERSION}")
endif()
set(RETRATERO_DEB_REVISION 1)
# A new version text or description reaches the package at the next build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_SOURCE_DIR}/config.h" "${CMAKE_SOURCE_DIR}/packaging/description")

set(CPACK_GENERATOR DEB)
# Values reach CPackConfig.cmake escaped, quotes in the description included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME retratero)
set(CPACK_PACKAGE_VERSION "${RETRATERO_UPSTREAM_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES OFF) # deb-stage.cmake strips as dh_strip does

set(CPACK_DEBIAN_PACKAGE_NAME retratero)
set(CPACK_DEBIAN_PACKAGE_VERSION "${RETRATERO_UPSTREAM_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${RETRATERO_DEB_REVISION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "RETRATERO developers <retratero@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program opens /usr/share/retratero/comic.ttf, a link to that package's font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-comic-neue)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(READ "${CMAKE_SOURCE_DIR}/packaging/description" CPACK_DEBIAN_PACKAGE_DESCRIPTION)

# Read by packaging/deb-stage.cmake, which CPack runs on the staged tree.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/packaging/deb-stage.cmake")
set(CPACK_RETRATERO_PACKAGING "${CMAKE_SOURCE_DIR}/packaging")
set(CPACK_RETRATERO_WORKDIR "${CMAKE_BINARY_DIR}/packaging/deb")
set(CPACK_RETRATERO_VERSION_TEXT "${RETRATERO_VERSION_TEXT}")
set(CPACK_RETRATERO_BINDIR "${CMAKE_INSTALL_BINDIR}")
set(CPACK_RETRATERO_LIBEXECDIR "${CMAKE_INSTALL_LIBEXECDIR}")
set(CPACK_RETRATERO_DATADIR "${CMAKE_INSTALL_DATADIR}")
set(CPACK_RETRATERO_MANDIR "${CMAKE_INSTALL_MANDIR}")
# Where fonts-comic-neue puts the font, whatever RETRATERO_FONT the build used.
set(CPACK_RETRATERO_FONT /usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf)
set(CPACK_RETRATERO_STRIP "${CMAKE_STRIP}")

include(CPack)
