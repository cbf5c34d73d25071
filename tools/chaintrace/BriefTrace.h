#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A short, readable view of a chain trace: one line per unit of each dump,
// its records joined by " | " and its data after them (a text in quotes,
// other data by its size). A module that sends on exactly what it was sent
// is only named, in one line with its neighbours that do the same. Other
// trace lines stand as they are. The view can be narrowed to some modules.

namespace chaintrace {

class BriefTrace {
 public:
  // Only the dumps of the named modules count (all when none is named).
  BriefTrace(std::FILE* out, std::vector<std::string> modules) : out_(out), modules_(std::move(modules)) {}

  // One line of the trace, without its line end.
  void Line(std::string_view line);
  // Writes what is still held.
  void Finish();

 private:
  struct Dump {
    std::string module;
    std::vector<std::string> units;
  };

  void DumpLine(std::string_view line);
  void EndText();
  void EndUnit();
  void EndDump();
  void FlushUnchanged();
  void Print(const std::string& text);

  bool Shown(const std::string& module) const;

  std::FILE* out_;
  std::vector<std::string> modules_;
  bool inDump_ = false;
  bool inData_ = false;
  Dump current_;
  std::string records_;
  std::vector<std::string> pieces_;  // of the unit's data
  std::string text_;                 // of the text being read
  bool hasText_ = false;
  unsigned dataLength_ = 0;
  std::vector<std::string> previousUnits_;
  std::vector<std::string> unchanged_;  // modules passing on what they got
};

}  // namespace chaintrace
