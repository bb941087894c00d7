# Checks the catalogs against the sources: xgettext over them (and NUEVO, a
# source of one more text, when given) gives no msgid that a po/*.po lacks, or
# holds untranslated or fuzzy; no catalog holds a msgid the sources no longer
# use; msgfmt --check takes every catalog; po/retratero.pot holds exactly the
# sources' msgids. Needs extrae.cmake's variables, MSGFMT, MSGCMP, MSGMERGE,
# MSGATTRIB, MSGCOMM, CATALOGOS (the po folder) and TRABAJO (a folder of its
# own to work in).
file(REMOVE_RECURSE "${TRABAJO}")
file(MAKE_DIRECTORY "${TRABAJO}")
set(SALIDA "${TRABAJO}/fuentes.pot")
if(DEFINED NUEVO)
    configure_file("${NUEVO}" "${TRABAJO}/textonuevo.cpp" COPYONLY)
    set(EXTRA "${TRABAJO}/textonuevo.cpp")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/extrae.cmake")

set(fallos "")
# A catalog of the texts of a list, without its header, which says nothing here.
function(sincabecera variable)
    string(REGEX REPLACE "^.*\nmsgstr \"\"\n(\"[^\n]*\n)*\n" "" texto "${${variable}}")
    set(${variable} "${texto}" PARENT_SCOPE)
endfunction()

# msgcmp judges: every msgid of ref in def; without --use-untranslated, one
# untranslated or fuzzy in def counts as missing.
function(cumple salida def ref opciones)
    execute_process(COMMAND "${MSGCMP}" ${opciones} "${def}" "${ref}"
                    RESULT_VARIABLE estado OUTPUT_QUIET ERROR_QUIET)
    if(estado EQUAL 0)
        set(${salida} TRUE PARENT_SCOPE)
    else()
        set(${salida} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The texts of po merged with the sources' that msgattrib picks with these
# filters: --untranslated for those po lacks or leaves untranslated,
# --only-obsolete for those of po the sources no longer have.
function(mezcla salida po)
    set(mezcla "${TRABAJO}/mezcla.po")
    execute_process(COMMAND "${MSGMERGE}" --quiet --no-fuzzy-matching --no-wrap -o "${mezcla}" "${po}" "${SALIDA}"
                    RESULT_VARIABLE estado ERROR_VARIABLE errores)
    set(textos "")
    if(NOT estado EQUAL 0)
        set(textos "msgmerge: ${errores}")
    else()
        foreach(filtro IN LISTS ARGN)
            string(REPLACE " " ";" filtro "${filtro}")
            execute_process(COMMAND "${MSGATTRIB}" ${filtro} --no-wrap "${mezcla}" OUTPUT_VARIABLE lista)
            sincabecera(lista)
            string(APPEND textos "${lista}")
        endforeach()
    endif()
    set(${salida} "${textos}" PARENT_SCOPE)
endfunction()

file(GLOB catalogos "${CATALOGOS}/*.po")
if(NOT catalogos)
    message(FATAL_ERROR "no catalog in ${CATALOGOS}")
endif()
foreach(po ${catalogos})
    get_filename_component(nombre "${po}" NAME)
    set(nombre "po/${nombre}")
    cumple(completo "${po}" "${SALIDA}" "")
    if(NOT completo)
        mezcla(textos "${po}" "--untranslated --no-obsolete" "--only-fuzzy --no-obsolete")
        string(APPEND fallos "${nombre} lacks a translation of these texts of the sources, "
                             "or has it fuzzy:\n${textos}\n")
    endif()
    cumple(vigente "${SALIDA}" "${po}" "--use-untranslated")
    if(NOT vigente)
        mezcla(textos "${po}" "--only-obsolete")
        string(APPEND fallos "${nombre} holds texts the sources no longer use:\n${textos}\n")
    endif()
    execute_process(COMMAND "${MSGFMT}" --check --statistics -o /dev/null "${po}"
                    RESULT_VARIABLE estado OUTPUT_VARIABLE salida ERROR_VARIABLE errores)
    string(STRIP "${errores}" estadistica)
    if(NOT estado EQUAL 0 OR NOT estadistica MATCHES "^[0-9]+ translated messages?\\.$")
        string(APPEND fallos "${nombre}: msgfmt --check --statistics: ${estado}\n${salida}${errores}\n")
    endif()
endforeach()

# The template: the same msgids as the sources, neither more nor fewer.
set(plantilla "${CATALOGOS}/retratero.pot")
cumple(tiene "${plantilla}" "${SALIDA}" "--use-untranslated")
cumple(sobran "${SALIDA}" "${plantilla}" "--use-untranslated")
if(NOT tiene OR NOT sobran)
    execute_process(COMMAND "${MSGCOMM}" --unique --no-wrap "${plantilla}" "${SALIDA}" OUTPUT_VARIABLE textos)
    sincabecera(textos)
    string(APPEND fallos "po/retratero.pot and the sources differ in these texts "
                         "(cmake --build <build> --target pot writes it anew):\n${textos}\n")
endif()

if(fallos)
    # As it is: message(FATAL_ERROR) would wrap the catalogs' lines.
    message(NOTICE "${fallos}")
    message(FATAL_ERROR "the catalogs do not match the sources")
endif()
message(STATUS "every catalog holds every text of the sources, translated")
