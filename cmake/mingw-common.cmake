# Shared by the two mingw-w64 toolchain files; SONVEL_MINGW_TRIPLET names the
# target. The posix-thread variant gives std::thread and std::mutex; the C++
# runtime, libgcc and winpthread are linked statically so that the DLL needs
# nothing beyond Windows' own libraries.
set(CMAKE_C_COMPILER ${SONVEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SONVEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SONVEL_MINGW_TRIPLET}-windres)
set(SONVEL_WIDL ${SONVEL_MINGW_TRIPLET}-widl)

set(CMAKE_FIND_ROOT_PATH /usr/${SONVEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
