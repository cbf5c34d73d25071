# Runs `snvfont rules` for every case of an expected-output table and
# compares what it prints (table lines must not hold ";", a CMake list
# separator).
#   cmake -DSNVFONT=... -DRULES=... -DEXPECTED=... -P RuleEngineToolCheck.cmake
file(STRINGS "${EXPECTED}" table)
set(failures 0)
set(arguments "")
set(expected "")

function(check_case)
  if(arguments STREQUAL "")
    return()
  endif()
  separate_arguments(args UNIX_COMMAND "${arguments}")
  execute_process(COMMAND "${SNVFONT}" rules "${RULES}" ${args}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
    message(SEND_ERROR "snvfont rules ${arguments}\n-- expected:\n${expected}-- got (status ${status}):\n${output}${errors}")
  endif()
endfunction()

foreach(line IN LISTS table)
  if(line MATCHES "^#")
    continue()
  elseif(line MATCHES "^\\$ (.*)$")
    check_case()
    set(arguments "${CMAKE_MATCH_1}")
    set(expected "")
  else()
    string(APPEND expected "${line}\n")
  endif()
endforeach()
check_case()
