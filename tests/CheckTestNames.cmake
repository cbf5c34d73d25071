# Lists the tests of every suite and fails on a name or parameter shown as
# raw bytes ("16-byte object <60-FC ...>"), which differs between builds.
#   cmake "-DPROGRAMS=a|b|c" -P CheckTestNames.cmake
string(REPLACE "|" ";" programs "${PROGRAMS}")
set(failures "")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${program}" --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests: exit ${status}")
  endif()
  string(REGEX MATCHALL "[^\n]*-byte object <[^\n]*" unreadable "${listing}")
  foreach(line IN LISTS unreadable)
    string(APPEND failures "${program}: ${line}\n")
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Tests whose names or parameters are raw bytes; give them a name generator and a PrintTo:\n${failures}")
endif()
