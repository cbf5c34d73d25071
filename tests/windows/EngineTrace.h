#pragma once

#include <string>
#include <vector>

// The units a module sent, read back from the engine's trace text: one
// block per module call, "Engine<name>" and the units it sent, each with
// its INFO record lines and its DATA length.
struct TracedUnit {
  std::vector<std::string> records;
  long dataLength = -1;
};

std::vector<TracedUnit> UnitsSentBy(const std::string& trace, const std::string& module);

std::string ReadWholeFile(const std::wstring& path);
