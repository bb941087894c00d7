# Run by `cmake --install`: installs the launcher with the paths of this install,
# so that `--prefix` given at install time is honoured as well as the configured
# CMAKE_INSTALL_PREFIX. Expects RETRATERO_BINDIR, RETRATERO_LIBEXECDIR and
# RETRATERO_DATADIR (as GNUInstallDirs gives them), RETRATERO_TEMPLATE and
# RETRATERO_WORKDIR (a folder of the build to write the launcher in first).

function(retratero_fulldir out dir)
    if(NOT IS_ABSOLUTE "${dir}")
        set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
    endif()
    get_filename_component(dir "${dir}" ABSOLUTE)
    set(${out} "${dir}" PARENT_SCOPE)
endfunction()

retratero_fulldir(bindir "${RETRATERO_BINDIR}")
retratero_fulldir(RETRATERO_PROGRAM_DIR "${RETRATERO_LIBEXECDIR}/retratero")
retratero_fulldir(RETRATERO_DATA_DIR "${RETRATERO_DATADIR}/retratero")
file(RELATIVE_PATH RETRATERO_REL_PROGRAM "${bindir}" "${RETRATERO_PROGRAM_DIR}")
file(RELATIVE_PATH RETRATERO_REL_DATA "${bindir}" "${RETRATERO_DATA_DIR}")
foreach(rel RETRATERO_REL_PROGRAM RETRATERO_REL_DATA)
    if("${${rel}}" STREQUAL "")
        set(${rel} ".")
    endif()
endforeach()

# Every path goes into the launcher inside single quotes; a quote in a path is
# closed around.
foreach(var RETRATERO_PROGRAM_DIR RETRATERO_DATA_DIR RETRATERO_REL_PROGRAM RETRATERO_REL_DATA)
    string(REPLACE "'" "'\\''" ${var} "${${var}}")
endforeach()

# A name of its own for each destination, so that installs into different
# places running side by side do not swap their paths.
string(SHA1 destino "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(launcher "${RETRATERO_WORKDIR}/retratero-${destino}")
configure_file("${RETRATERO_TEMPLATE}" "${launcher}" @ONLY)
# file(INSTALL) adds DESTDIR and records the file in install_manifest.txt.
file(INSTALL DESTINATION "${bindir}" TYPE PROGRAM RENAME retratero FILES "${launcher}")
file(REMOVE "${launcher}")
