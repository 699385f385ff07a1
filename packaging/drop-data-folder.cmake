# Runs in CPack after the files are staged: compresses the manual pages and removes the
# program's Data folder, which must not be shipped in a package that installs under /usr (the
# settings go to the user's configuration folder there).
set(data "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_TXTMERGE_PROGRAM_DIR}/Data")
if(NOT IS_DIRECTORY "${data}")
    message(FATAL_ERROR "no staged Data folder at ${data}")
endif()
file(REMOVE_RECURSE "${data}")

# Debian ships manual pages compressed.
file(GLOB pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/man*/*.[0-9]")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9n "${page}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip ${page} failed")
    endif()
endforeach()
