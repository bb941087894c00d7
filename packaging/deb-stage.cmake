# Run by CPack (CPACK_PRE_BUILD_SCRIPTS, set in cmake/deb.cmake) on the tree
# that `cmake --install` staged for the Debian package, before the package is
# made of it. It reshapes the tree as Debian policy wants it:
#   - the program stripped, as dh_strip does;
#   - comic.ttf a relative link into fonts-comic-neue instead of a copy;
#   - the manual page compressed with gzip -9n;
#   - copyright, changelog.Debian.gz and the AppStream metainfo added.

set(prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${prefix}")
set(program "${usr}/${CPACK_RETRATERO_LIBEXECDIR}/retratero/retratero")
set(datadir "${usr}/${CPACK_RETRATERO_DATADIR}/retratero")
set(manual "${usr}/${CPACK_RETRATERO_MANDIR}/man1/retratero.1")
set(docdir "${usr}/${CPACK_RETRATERO_DATADIR}/doc/retratero")
set(metainfodir "${usr}/${CPACK_RETRATERO_DATADIR}/metainfo")
set(packaging "${CPACK_RETRATERO_PACKAGING}")
set(data_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

foreach(f "${usr}/${CPACK_RETRATERO_BINDIR}/retratero" "${program}" "${datadir}/comic.ttf" "${manual}")
    if(NOT EXISTS "${f}")
        message(FATAL_ERROR "deb-stage: the staged tree lacks ${f}")
    endif()
endforeach()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "deb-stage: ${command}: ${status}\n${errors}")
    endif()
endfunction()

# gzip -9n: best compression, and no name or time stored, so that the same
# text always gives the same bytes.
function(compress from to)
    execute_process(COMMAND gzip -9n -c "${from}" OUTPUT_FILE "${to}"
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "deb-stage: gzip ${from}: ${status}\n${errors}")
    endif()
    file(CHMOD "${to}" PERMISSIONS ${data_mode})
endfunction()

run("${CPACK_RETRATERO_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded "${program}")

# The package depends on fonts-comic-neue, which provides the font.
file(REMOVE "${datadir}/comic.ttf")
file(RELATIVE_PATH font_link "${prefix}/${CPACK_RETRATERO_DATADIR}/retratero" "${CPACK_RETRATERO_FONT}")
file(CREATE_LINK "${font_link}" "${datadir}/comic.ttf" SYMBOLIC)

compress("${manual}" "${manual}.gz")
file(REMOVE "${manual}")

# The changelog's top entry is this package's version, dated when it was released,
# so that two builds of one source give the same package.
set(RETRATERO_DEB_VERSION "${CPACK_DEBIAN_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(RETRATERO_VERSION_TEXT "${CPACK_RETRATERO_VERSION_TEXT}")
file(MAKE_DIRECTORY "${CPACK_RETRATERO_WORKDIR}" "${docdir}" "${metainfodir}")
configure_file("${packaging}/changelog.Debian.in" "${CPACK_RETRATERO_WORKDIR}/changelog.Debian" @ONLY)
compress("${CPACK_RETRATERO_WORKDIR}/changelog.Debian" "${docdir}/changelog.Debian.gz")
# file(COPY), not file(INSTALL), which would add CPack's DESTDIR once more.
file(COPY "${packaging}/copyright" DESTINATION "${docdir}" FILE_PERMISSIONS ${data_mode})
file(COPY "${packaging}/org.example.retratero.metainfo.xml" DESTINATION "${metainfodir}"
     FILE_PERMISSIONS ${data_mode})

# Directories made here follow the umask; the package's are 0755 whatever it
# is. Links are left alone: the font's dangles until fonts-comic-neue is there.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ${entries})
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
        file(CHMOD "${entry}" PERMISSIONS
             OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
