# What `cmake --install` puts where (DESTDIR and CMAKE_INSTALL_PREFIX honoured):
#   bin/retratero                           launcher: cd to the data folder, run the program
#   libexec/retratero/retratero             the program, not meant to be run by hand
#   share/retratero/comic.ttf               the font, opened by that bare name
#   share/locale/<language>/LC_MESSAGES/retratero.mo   each catalog of po/, found from the program's place
#   share/applications/retratero.desktop
#   share/icons/hicolor/128x128/apps/retratero.png
#   share/man/man1/retratero.1
#   share/bash-completion/completions/retratero   loaded by bash-completion when retratero is typed
include(GNUInstallDirs)

set(RETRATERO_PACKAGING "${CMAKE_CURRENT_LIST_DIR}/../packaging")
get_filename_component(RETRATERO_PACKAGING "${RETRATERO_PACKAGING}" ABSOLUTE)

install(TARGETS retratero RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/retratero")
install(FILES "${CMAKE_BINARY_DIR}/comic.ttf" DESTINATION "${CMAKE_INSTALL_DATADIR}/retratero")
foreach(idioma ${RETRATERO_IDIOMAS})
    install(FILES "${CMAKE_BINARY_DIR}/locale/${idioma}/LC_MESSAGES/retratero.mo"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/locale/${idioma}/LC_MESSAGES")
endforeach()

# The launcher holds the install's own paths, which are only known for sure at
# install time (`cmake --install --prefix` may differ from the configured prefix).
install(CODE "
    set(RETRATERO_BINDIR [[${CMAKE_INSTALL_BINDIR}]])
    set(RETRATERO_LIBEXECDIR [[${CMAKE_INSTALL_LIBEXECDIR}]])
    set(RETRATERO_DATADIR [[${CMAKE_INSTALL_DATADIR}]])
    set(RETRATERO_TEMPLATE [[${RETRATERO_PACKAGING}/retratero.in]])
    set(RETRATERO_WORKDIR [[${CMAKE_BINARY_DIR}/packaging]])
    include([[${RETRATERO_PACKAGING}/launcher.cmake]])
")

install(FILES "${RETRATERO_PACKAGING}/retratero.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${RETRATERO_PACKAGING}/retratero.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps")
install(FILES "${RETRATERO_PACKAGING}/retratero.1"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${RETRATERO_PACKAGING}/retratero.bash-completion"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME retratero)
