# The catalog's template, extracted from the sources that POTFILES lists
# (relative to FUENTES) into SALIDA with xgettext: _() and N_() mark a text,
# plural() a singular and its plural. Run with -P, or included with the same
# variables set; EXTRA names one more source, by its full path.
foreach(variable XGETTEXT FUENTES POTFILES SALIDA VERSION)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "extrae.cmake: ${variable} is not set")
    endif()
endforeach()
set(extra "")
if(DEFINED EXTRA)
    set(extra "${EXTRA}")
endif()
execute_process(
    COMMAND "${XGETTEXT}" --language=C++ --from-code=UTF-8
            --keyword=_ --keyword=N_ --keyword=plural:1,2 --add-comments=TRANSLATORS: --no-wrap
            --package-name=retratero --package-version=${VERSION}
            --copyright-holder=RETRATERO\ developers --msgid-bugs-address=retratero@example.org
            --directory=${FUENTES} --files-from=${POTFILES} --output=${SALIDA} ${extra}
    RESULT_VARIABLE estado ERROR_VARIABLE errores)
if(NOT estado EQUAL 0)
    message(FATAL_ERROR "xgettext: ${estado}\n${errores}")
endif()
