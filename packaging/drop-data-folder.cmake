# Runs in CPack after the files are staged: removes the program's Data folder, which must not be
# shipped in a package that installs under /usr (the settings go to the user's configuration
# folder there).
set(data "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_TXTMERGE_PROGRAM_DIR}/Data")
if(NOT IS_DIRECTORY "${data}")
    message(FATAL_ERROR "no staged Data folder at ${data}")
endif()
file(REMOVE_RECURSE "${data}")
