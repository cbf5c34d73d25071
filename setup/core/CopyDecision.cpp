/*
 * Decides whether a source file may replace a target, without changing either. Speech fonts are
 * compared by voice and age through the font reader, other files by their version resources.
 * DecideCopy takes the cases in order, and each one relies on those before it having returned.
 * Deleting the replaced fonts is left to the caller.
 */
#include "setup/core/CopyDecision.h"

#include <filesystem>
#include <system_error>

#include "engine/fonts/FontReadings.h"
#include "platform/file/FilePath.h"
#include "setup/core/ScriptText.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/SetupSystem.h"

namespace snvsetup {

namespace fs = std::filesystem;

namespace {

// A file that reads well but is not a font counts as none.
bool ReadFont(const std::string& path, snv::SetupReading& reading) {
  return snv::ReadFontForSetup(path, reading) != 0 && reading.isFont;
}

// The other "*.snv" files of the directory that are the same voice.
std::vector<std::string> SameVoiceFonts(const std::string& directory, const std::string& target,
                                        const snv::SetupReading& source, bool& newerThere) {
  std::vector<std::string> fonts;
  newerThere = false;
  std::error_code error;
  // A directory that is missing or cannot be read ends the loop and gives an empty list, so the
  // copy goes ahead.
  for (fs::directory_iterator entry(platform::PathFromUtf8(directory), error), end; !error && entry != end;
       entry.increment(error)) {
    std::string path = platform::Utf8FromPath(entry->path());
    if (!EndsWithIgnoringCase(path, ".snv") || !entry->is_regular_file(error) || SameFile(path, target)) continue;
    snv::SetupReading other;
    if (!ReadFont(path, other) || !snv::IsSameVoice(other, source)) continue;
    // The newer font is still listed; DecideCopy clears the list when this flag is set.
    if (snv::IsNewerFont(other, source)) newerThere = true;
    fonts.push_back(path);
  }
  return fonts;
}

bool VersionIsOlder(const std::string& source, const std::string& target, SetupSystem& system) {
  uint32_t sourceHigh = 0, sourceLow = 0, targetHigh = 0, targetLow = 0;
  // If either file has no version, the source does not count as older and the copy is allowed.
  if (!system.ReadFileVersion(source, sourceHigh, sourceLow)) return false;
  if (!system.ReadFileVersion(target, targetHigh, targetLow)) return false;
  // The high part decides first: 2.0 is not older than 1.9.
  if (sourceHigh != targetHigh) return sourceHigh < targetHigh;
  return sourceLow < targetLow;
}

}  // namespace

CopyDecision DecideCopy(const std::string& source, const std::string& target, SetupSystem& system) {
  CopyDecision decision;
  snv::SetupReading sourceFont;
  bool sourceIsFont = ReadFont(source, sourceFont);
  bool targetExists = FileExists(target);
  if (sourceIsFont && !targetExists) {
    bool newerThere = false;
    decision.replacedFonts = SameVoiceFonts(DirectoryOf(target), target, sourceFont, newerThere);
    if (newerThere) {
      decision.copy = false;
      decision.replacedFonts.clear();
    }
    return decision;
  }
  snv::SetupReading targetFont;
  if (targetExists && ReadFont(target, targetFont)) {
    // Fonts of equal age are copied again; a source that is no font never replaces one.
    decision.copy = sourceIsFont && !snv::IsNewerFont(targetFont, sourceFont);
    return decision;
  }
  // Here the target is missing or is no font, so only the versions can forbid the copy.
  decision.copy = !targetExists || !VersionIsOlder(source, target, system);
  return decision;
}

}  // namespace snvsetup
