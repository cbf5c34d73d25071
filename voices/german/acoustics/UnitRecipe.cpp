/*
 * Turns a list of phone pairs into half units and saves them as a folder. Each pair goes through
 * carrier, speech, segmentation, search and cutting by itself; level normalisation waits until the
 * loop is done because it works on the whole set. Writing then takes the finished build and names
 * each file after the codes set here.
 */
#include "voices/german/acoustics/UnitRecipe.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/framework/Phonemes.h"
#include "voices/german/acoustics/Carrier.h"
#include "voices/german/acoustics/Segmentation.h"
#include "voices/german/acoustics/UnitCutter.h"
#include "voices/german/acoustics/UnitFiles.h"

namespace german {

namespace fs = std::filesystem;

UnitBuild BuildUnits(EspeakSource& source, const PhoneTable& phones, const std::vector<PhonePair>& pairs) {
  UnitBuild build;
  for (const PhonePair& pair : pairs) {
    Carrier carrier = MakeCarrier(phones, pair.first, pair.second);
    Utterance utterance = source.Speak(carrier.input);
    std::vector<SegmentedPhone> segmented = Segment(utterance, phones);
    std::optional<size_t> at = FindPair(segmented, carrier.codes, carrier.left);
    // A pair that is not found is recorded and skipped, so positions in units need not follow the
    // pair list: if the second of three pairs is missing, units 2 and 3 belong to the third.
    if (!at) {
      build.missing.push_back(pair);
      continue;
    }
    PairUnits units = CutPair(utterance, segmented, *at);
    // Named for the pair asked for, also where the library said it otherwise.
    for (HalfUnit* unit : {&units.first, &units.second}) {
      unit->left = pair.first;
      unit->right = pair.second;
      unit->carrier = carrier.input;
    }
    build.units.push_back(std::move(units.first));
    build.units.push_back(std::move(units.second));
  }
  build.levels = LevelNormaliser(phones).Normalise(build.units);
  return build;
}

void WriteUnitFolder(const std::string& folder, const UnitBuild& build) {
  const fs::path target(folder);
  const fs::path temporary = target.string() + ".part";
  // Clears what an interrupted run may have left, which would otherwise end up among the new
  // units.
  fs::remove_all(temporary);
  fs::create_directories(temporary);
  std::string list = "# name class kind left right\n";
  for (const HalfUnit& unit : build.units) {
    WriteUnit(temporary.string(), unit);
    list += UnitName(unit) + " " + std::to_string(unit.unitClass) + " " + std::to_string(static_cast<int>(unit.kind)) +
            " " + snv::SampaOf(unit.left) + " " + snv::SampaOf(unit.right) + "\n";
  }
  {
    std::ofstream out(temporary / "units.list", std::ios::binary);
    out << list;
    if (!out.flush()) throw std::runtime_error((temporary / "units.list").string() + ": cannot write");
  }
  // The old folder stays until every file is written, so an exception above leaves it untouched.
  // It has to go before the rename, which cannot replace a directory that still has files in it.
  fs::remove_all(target);
  fs::rename(temporary, target);
}

}  // namespace german
