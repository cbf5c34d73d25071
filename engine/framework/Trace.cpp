/*
 * Collects trace text in a memory stream and moves it to a file when enough is pending, on
 * request, at the stop or at process exit. One process-wide state holds the stream, file, level
 * and mask behind a mutex, while an atomic flag lets callers leave early without locking when
 * tracing is off. Helpers named with Locked, and Append and Wanted, expect the caller to hold that
 * mutex. Debugger output takes a separate path with its own level and uses neither the mutex nor
 * the stream.
 */
#include "engine/framework/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/framework/Stream.h"
#include "platform/debug/DebugOutput.h"
#include "platform/file/FilePath.h"

namespace snv {

namespace {

// Longer messages are cut to this; the buffer has one more byte for the terminator.
constexpr size_t MaxTraceText = 2047;
constexpr size_t MaxDebugText = 1023;
// Tested after an append, so the stream can pass it. A trace in memory has no file to flush to and
// keeps growing until it is taken.
constexpr uint32_t FlushThreshold = 64 * 1024;

// The mutex guards all but the two atomics. The flag is changed under the mutex together with the
// stream, but read without it.
struct TraceState {
  std::mutex lock;
  std::atomic<bool> on{false};
  Stream* stream = nullptr;  // none while tracing is off
  std::FILE* file = nullptr;
  bool ownsFile = false;     // opened here, closed at the stop
  bool writeFailed = false;  // a write to the file failed since the start
  uint32_t mask = TraceAll;
  int level = 0;
  std::atomic<int> debugLevel{0};
};

// Never deleted, so the exit handler still finds a live mutex and stream.
TraceState& State() {
  static TraceState* state = new TraceState;  // lives as long as the process
  return *state;
}

// Moves the collected text to the file, when there is one.
void FlushLocked(TraceState& s) {
  if (s.file == nullptr || s.stream == nullptr || s.stream->Length() == 0) return;
  size_t length = s.stream->Length();
  if (std::fwrite(s.stream->Data(), 1, length, s.file) != length) s.writeFailed = true;
  if (std::fflush(s.file) != 0) s.writeFailed = true;
  // The text is dropped even when the write failed; the failure is only remembered for the stop to
  // report.
  s.stream->Rewind();
}

// The stream must exist, which callers establish with Wanted under the same lock.
void Append(TraceState& s, const char* text, size_t n) {
  if (n > 0) s.stream->Write(text, static_cast<uint32_t>(n));  // a failure to grow is ignored
}

// Tests the stream again under the lock, because tracing may have stopped since the caller saw the
// flag. One shared category bit is enough: categories 0x3 pass a mask of 0x2.
bool Wanted(TraceState& s, uint32_t categories, int level) {
  return s.stream != nullptr && (categories & s.mask) != 0 && level <= s.level;
}

// True when everything traced reached the file (or memory).
bool StopLocked(TraceState& s) {
  // Pending text must go out before the file is closed, and the result must be taken before the
  // failure flag is reset. With no trace running the result is true.
  FlushLocked(s);
  bool written = !s.writeFailed;
  if (s.file != nullptr && s.ownsFile && std::fclose(s.file) != 0) written = false;
  s.file = nullptr;
  s.ownsFile = false;
  s.writeFailed = false;
  delete s.stream;
  s.stream = nullptr;
  s.on = false;
  return written;
}

void StartLocked(TraceState& s, std::FILE* file, bool ownsFile, int level, uint32_t mask) {
  // Ends a running trace first, so its text reaches its own file and its stream is freed; text
  // still held in memory is lost.
  StopLocked(s);
  s.stream = new Stream(0, 4096);
  s.file = file;
  s.ownsFile = ownsFile;
  s.level = level;
  s.mask = mask;
  s.on = true;
}

void FlushAtExit() { TraceStop(); }

// Several starts still register one handler. Traces in memory skip this, having no file to write
// at exit.
void RegisterExitFlush() {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(FlushAtExit); });
}

}  // namespace

// Relaxed order is enough, as the flag is only a hint: whoever sees it set takes the lock and
// checks the real state.
bool TraceOn() { return State().on.load(std::memory_order_relaxed); }

bool TraceWanted(uint32_t categories, int level) {
  if (!TraceOn()) return false;
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return Wanted(s, categories, level);
}

// Formats while holding the lock, which is not recursive, so nothing called from here may trace.
void Trace(uint32_t categories, int level, const char* prefix, const char* format, ...) {
  if (!TraceOn()) return;
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!Wanted(s, categories, level)) return;
  char text[MaxTraceText + 1];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (prefix != nullptr) Append(s, prefix, std::char_traits<char>::length(prefix));
  // vsnprintf returns the length the full text would have had: 3000 is cut to the 2047 characters
  // really in the buffer. A negative result adds only the prefix.
  if (n > 0) Append(s, text, static_cast<size_t>(n) < MaxTraceText ? static_cast<size_t>(n) : MaxTraceText);
  if (s.stream->Length() > FlushThreshold) FlushLocked(s);
}

// For 20 bytes it gives two lines, at offsets 00000000 and 00000010; the second shows 4 bytes,
// then 12 fillers that keep the character column aligned. No bytes give an empty text.
std::string HexDumpText(const char* prefix, const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::string out;
  char piece[32];
  for (size_t line = 0; line < n; line += 16) {
    if (prefix != nullptr) out += prefix;
    std::snprintf(piece, sizeof piece, "%08zx ", line);
    out += piece;
    for (size_t i = line; i < line + 16; ++i) {
      if (i < n) {
        std::snprintf(piece, sizeof piece, " %02x", p[i]);
        out += piece;
      } else {
        out += " ..";
      }
    }
    out += "  [";
    for (size_t i = line; i < line + 16; ++i) {
      if (i < n)
        out += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '.';
      else
        out += ' ';
    }
    out += "]\n";
  }
  return out;
}

void TraceHex(uint32_t categories, int level, const char* prefix, const void* bytes, size_t n) {
  if (!TraceOn()) return;
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!Wanted(s, categories, level)) return;
  std::string text = HexDumpText(prefix, bytes, n);
  Append(s, text.data(), text.size());
  if (s.stream->Length() > FlushThreshold) FlushLocked(s);
}

// The level starts at 0, so messages of level 0 pass by default.
void DebugOut(int level, const char* format, ...) {
  if (level > State().debugLevel.load(std::memory_order_relaxed)) return;
  char text[MaxDebugText + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  platform::WriteDebugOutput(text);
}

bool TraceStart(const std::string& path, int level, uint32_t mask) {
  // Opened before the running trace is touched, so a failed open leaves that trace going.
  std::FILE* file = platform::OpenFile(path, "wb");
  if (file == nullptr) return false;
  TraceState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    StartLocked(s, file, true, level, mask);
  }
  RegisterExitFlush();
  return true;
}

// The caller's file must stay open until tracing stops, since the exit handler may still write to
// it.
void TraceStartInto(std::FILE* file, int level, uint32_t mask) {
  TraceState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    StartLocked(s, file, false, level, mask);
  }
  RegisterExitFlush();
}

void TraceStartInMemory(int level, uint32_t mask) {
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  StartLocked(s, nullptr, false, level, mask);
}

bool TraceStop() {
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return StopLocked(s);
}

void TraceFlush() {
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  FlushLocked(s);
}

// With a file trace this removes the pending text, which then never reaches the file.
std::string TraceTake() {
  TraceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.stream == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(s.stream->Data()), s.stream->Length());
  s.stream->Rewind();
  return text;
}

void TraceFromEnvironment() {
  static std::once_flag once;
  // The one attempt is used up even when the variable is unset, so setting it later has no effect.
  std::call_once(once, [] {
    // A program that traces already (a tool) keeps its own trace.
    const char* path = std::getenv("SONVEL_TRACE");
    if (path == nullptr || *path == '\0' || TraceOn()) return;
    const char* levelText = std::getenv("SONVEL_TRACE_LEVEL");
    const char* maskText = std::getenv("SONVEL_TRACE_MASK");
    // Text that is not a number gives level 0, and a mask that is not hexadecimal gives 0, which
    // keeps no line.
    int level = levelText != nullptr ? std::atoi(levelText) : TraceLevelFull;
    uint32_t mask = maskText != nullptr ? static_cast<uint32_t>(std::strtoul(maskText, nullptr, 16)) : TraceAll;
    // An engine has no one to tell but the debugger output.
    if (!TraceStart(path, level, mask)) DebugOut(0, "SONVEL_TRACE: %s cannot be written; the engine traces nothing\n", path);
  });
}

void SetDebugOutLevel(int level) { State().debugLevel = level; }

}  // namespace snv
