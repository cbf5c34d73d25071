#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/debug/PrintfFormat.h"

// The trace facility. Off by default: nothing is formatted and the dump
// operations cost one test of TraceOn(). Switched on from the environment
// (SONVEL_TRACE=FILE, SONVEL_TRACE_LEVEL=N, SONVEL_TRACE_MASK=HEX) when an
// engine is built, or by a tool with TraceStart.

namespace snv {

// Trace categories.
inline constexpr uint32_t TraceUnits = 0x0001;    // unit streams leaving a module
inline constexpr uint32_t TraceModules = 0x0002;  // a module's own state and decisions
inline constexpr uint32_t TraceFonts = 0x0004;    // font loading and voice selection
inline constexpr uint32_t TraceSpeak = 0x0008;    // the speak loop and its output
inline constexpr uint32_t TraceAll = 0xFFFFFFFF;

// Trace levels: 1 what leaves each module, 2 decisions, 3 internals.
inline constexpr int TraceLevelUnits = 1;
inline constexpr int TraceLevelDecisions = 2;
inline constexpr int TraceLevelInternals = 3;
inline constexpr int TraceLevelFull = 9;

bool TraceOn();
// Whether a trace line of these categories at this level would be kept:
// callers test it before they format what they would trace.
bool TraceWanted(uint32_t categories, int level);

void Trace(uint32_t categories, int level, const char* prefix, const char* format, ...)
    SONVEL_PRINTF_FORMAT(4, 5);
void TraceHex(uint32_t categories, int level, const char* prefix, const void* bytes, size_t n);
void DebugOut(int level, const char* format, ...) SONVEL_PRINTF_FORMAT(2, 3);

// Starts tracing into a file (replacing it); false when it cannot be opened.
bool TraceStart(const std::string& path, int level, uint32_t mask = TraceAll);
// Starts tracing into a file the caller has opened and keeps open (standard
// output, a temporary file); the trace never closes it.
void TraceStartInto(std::FILE* file, int level, uint32_t mask = TraceAll);
// Starts tracing into memory; TraceTake returns what was collected.
void TraceStartInMemory(int level, uint32_t mask = TraceAll);
// Writes what is pending and stops tracing; false when a write to the file
// failed since the start.
bool TraceStop();
// Writes what is pending to the trace file.
void TraceFlush();
// The text collected in memory since the last call, emptied.
std::string TraceTake();
// Reads SONVEL_TRACE, SONVEL_TRACE_LEVEL and SONVEL_TRACE_MASK once per
// process, unless tracing is on already; a file that cannot be written is
// told on the debugger output.
void TraceFromEnvironment();
void SetDebugOutLevel(int level);

// The hex dump text: 16 bytes per line, offset, bytes, characters.
std::string HexDumpText(const char* prefix, const void* bytes, size_t n);

}  // namespace snv
