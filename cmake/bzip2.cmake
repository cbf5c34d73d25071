# libbz2 for the Windows build, compiled from the original sources that
# fetch-bzip2-source.sh brings from Debian's source archive into the build
# folders (never into the repository).
set(SONVEL_BZIP2_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/third-party/bzip2" CACHE PATH
    "Folder with the bzip2 sources (bzlib.c and its kin)")
if(NOT EXISTS "${SONVEL_BZIP2_SOURCE_DIR}/bzlib.c")
  message(STATUS "Fetching the bzip2 sources into ${SONVEL_BZIP2_SOURCE_DIR}")
  execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/fetch-bzip2-source.sh" "${SONVEL_BZIP2_SOURCE_DIR}"
                  RESULT_VARIABLE bzip2_fetched)
  if(NOT bzip2_fetched EQUAL 0)
    message(FATAL_ERROR "The bzip2 sources could not be fetched (cmake/fetch-bzip2-source.sh)")
  endif()
endif()

add_library(sonvel_bzip2 STATIC
  ${SONVEL_BZIP2_SOURCE_DIR}/blocksort.c
  ${SONVEL_BZIP2_SOURCE_DIR}/bzlib.c
  ${SONVEL_BZIP2_SOURCE_DIR}/compress.c
  ${SONVEL_BZIP2_SOURCE_DIR}/crctable.c
  ${SONVEL_BZIP2_SOURCE_DIR}/decompress.c
  ${SONVEL_BZIP2_SOURCE_DIR}/huffman.c
  ${SONVEL_BZIP2_SOURCE_DIR}/randtable.c
)
target_include_directories(sonvel_bzip2 SYSTEM PUBLIC ${SONVEL_BZIP2_SOURCE_DIR})
# Linked in, not imported from a DLL: without BZ_EXPORT the header declares
# the calls as pointers to be loaded at run time.
target_compile_definitions(sonvel_bzip2 PUBLIC BZ_EXPORT)
# Not our code: its warnings are not ours to fix, and the project's C++
# warning options do not apply to C.
set_property(TARGET sonvel_bzip2 PROPERTY COMPILE_OPTIONS -w)
