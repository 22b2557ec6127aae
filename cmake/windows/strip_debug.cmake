# Run by CPack on the staged folder, before it is zipped: strips the debug
# symbols of every program and DLL in it.
file(GLOB_RECURSE binaries ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.dll ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe)
if(NOT binaries)
  message(FATAL_ERROR "no program in ${CPACK_TEMPORARY_INSTALL_DIRECTORY} to strip")
endif()
execute_process(COMMAND ${CPACK_QUILLMAR_STRIP} --strip-debug ${binaries} COMMAND_ERROR_IS_FATAL ANY)
