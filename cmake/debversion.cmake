# retratero_debian_version(<text> <out>): the Debian upstream version of the
# version text the program shows: "V 0.5 Alpha" gives 0.5~alpha, "V 1.2 Beta 2"
# 1.2~beta2, "V 1.0" 1.0. The tilde makes a pre-release sort before the release
# it leads to.
function(retratero_debian_version text out)
    if(NOT text MATCHES "^V ([0-9]+(\\.[0-9]+)*)( ([A-Za-z]+)( ?([0-9]+))?)?$")
        message(FATAL_ERROR "version text \"${text}\" is not like \"V 0.5 Alpha\"")
    endif()
    set(version "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_4)
        string(TOLOWER "~${CMAKE_MATCH_4}${CMAKE_MATCH_6}" prerelease)
        string(APPEND version "${prerelease}")
    endif()
    set(${out} "${version}" PARENT_SCOPE)
endfunction()
