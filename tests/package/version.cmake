# cmake -DTEXT=<version text> -P version.cmake: prints the Debian upstream
# version that cmake/debversion.cmake makes of TEXT, or fails as it does.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/debversion.cmake")
retratero_debian_version("${TEXT}" version)
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${version}")
