cmake_minimum_required(VERSION 3.25)
# Speaks "Hallo Welt." with the fonts in FONTS, tracing into TRACE, and
# compares what PreParserBase sent (text addresses blanked) with EXPECTED.
# PROGRAM is chaintrace, or sonvel (with SONVEL) speaking into WAV with a
# registry of its own in REGISTRY.
if(SONVEL)
  file(REMOVE_RECURSE ${REGISTRY})
  file(MAKE_DIRECTORY ${REGISTRY})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SONVEL_REGISTRY=${REGISTRY}
                          ${PROGRAM} say --fonts ${FONTS} --trace ${TRACE} -o ${WAV} "Hallo Welt."
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
else()
  execute_process(COMMAND ${PROGRAM} --fonts ${FONTS} --trace ${TRACE} "Hallo Welt."
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${status}): ${errors}")
endif()
file(READ ${TRACE} trace)
set(dumps "")
set(head "EnginePreParserBase\n{\n")
while(TRUE)
  string(FIND "${trace}" "${head}" at)
  if(at EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${trace}" ${at} -1 trace)
  string(FIND "${trace}" "\n}\n" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "a PreParserBase dump without its end")
  endif()
  math(EXPR end "${end} + 3")
  string(SUBSTRING "${trace}" 0 ${end} dump)
  string(APPEND dumps "${dump}")
  string(SUBSTRING "${trace}" ${end} -1 trace)
endwhile()
string(REGEX REPLACE "pointer \\([^)]*\\)" "pointer (P)" dumps "${dumps}")
file(READ ${EXPECTED} expected)
# A text reference is an address and a 32-bit length.
string(REPLACE "@TEXT_REFERENCE_SIZE@" "${TEXT_REFERENCE_SIZE}" expected "${expected}")
if(NOT dumps STREQUAL expected)
  message(FATAL_ERROR "PreParserBase sent:\n${dumps}\nexpected:\n${expected}")
endif()
