# Runs a QtTest program under Wine and prints its log. Under Wine a QtTest
# program's own standard output does not reach the caller, so the log goes
# through a file. Qt's environment variables do not cross into Wine either:
# the platform is given on the command line.
#   cmake -DEMULATOR=… -DPROGRAM=… -DLOG=… -P run_qtest_under_wine.cmake
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -platform offscreen -o ${LOG},txt RESULT_VARIABLE result)
file(READ ${LOG} log)
message("${log}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${result}")
endif()
