#pragma once

#include <cstdio>

// Marks a function that takes a printf format and its arguments, so that the
// compiler checks them against the C library in use: mingw-w64's own printf
// (C99 conversions such as %zu) on Windows, the system's elsewhere. GCC
// would otherwise check a Windows build against the old Microsoft
// conversions.
#ifdef __MINGW_PRINTF_FORMAT
#define SONVEL_PRINTF_FORMAT(formatIndex, firstArgument) \
  __attribute__((format(__MINGW_PRINTF_FORMAT, formatIndex, firstArgument)))
#else
#define SONVEL_PRINTF_FORMAT(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#endif
