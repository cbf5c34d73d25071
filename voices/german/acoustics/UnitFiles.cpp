/*
 * Stores a unit as a WAV file with a text list beside it, and rebuilds it from the two. Writing
 * derives the shared base name from the class and phone codes, formats the list and saves the
 * samples first. Reading takes the name from the caller, parses the list, then loads the samples
 * and checks them against what the list declares. The keys and number formats of UnitListText and
 * ParseUnitList have to change together, since one reads what the other writes.
 */
#include "voices/german/acoustics/UnitFiles.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/framework/Phonemes.h"
#include "voices/german/acoustics/WavFile.h"

namespace german {

namespace {

std::string Hex(uint8_t code) {
  // Two digits and the terminating zero: a uint8_t never needs more than "ff".
  char text[3];
  std::snprintf(text, sizeof text, "%02x", code);
  return text;
}

std::string Fixed(double value) {
  char text[32];
  // Two decimals, so gains and levels survive a round trip only to the nearest hundredth: 1.234 is
  // written as 1.23 and read back as that.
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

[[noreturn]] void Fail(const std::string& origin, const std::string& what) {
  throw std::runtime_error(origin + ": " + what);
}

uint8_t PhoneCode(const std::string& sampa, const std::string& origin) {
  // A string may convert to several codes, or to none; only exactly one can name a side of the
  // pair.
  auto codes = snv::SampaToCodes(sampa);
  if (!codes || codes->size() != 1) Fail(origin, "\"" + sampa + "\" is not one phone");
  return (*codes)[0];
}

}  // namespace

std::string UnitName(const HalfUnit& unit) {
  return std::to_string(unit.unitClass) + "-" + Hex(unit.left) + "-" + Hex(unit.right);
}

std::string UnitListText(const HalfUnit& unit) {
  std::ostringstream out;
  out << "phones " << snv::SampaOf(unit.left) << " " << snv::SampaOf(unit.right) << "\n";
  out << "class " << unit.unitClass << "\n";
  out << "kind " << static_cast<int>(unit.kind) << "\n";
  out << "rate " << unit.sampleRate << "\n";
  out << "samples " << unit.samples.size() << "\n";
  out << "marks";
  for (uint16_t mark : unit.marks) out << " " << mark;
  out << "\n";
  out << "split " << unit.splitA << " " << unit.splitB << "\n";
  out << "anchors " << unit.fitAnchor << " " << unit.stretchAnchor << "\n";
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%04x", unit.flags);
  out << "flags " << flags << "\n";
  out << "gain " << Fixed(unit.gainStartDb) << " " << Fixed(unit.gainEndDb) << "\n";
  out << "level " << Fixed(unit.centreLevelDb) << "\n";
  out << "carrier " << unit.carrier << "\n";
  return out.str();
}

void WriteUnit(const std::string& folder, const HalfUnit& unit) {
  const std::string base = folder + "/" + UnitName(unit);
  // The samples go first and the list is renamed into place last, so a list under its final name
  // is a fully flushed one. The inner block closes the stream before the rename.
  WriteMonoWave(base + ".wav", {unit.sampleRate, unit.samples});
  const std::string temporary = base + ".unit.part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << UnitListText(unit);
    if (!out.flush()) {
      std::remove(temporary.c_str());
      Fail(base + ".unit", "cannot write");
    }
  }
  if (std::rename(temporary.c_str(), (base + ".unit").c_str()) != 0) Fail(base + ".unit", "cannot write");
}

// Accepts the keys in any order and skips blank lines and unknown keys. A repeated key overwrites
// the earlier value, except "marks", which appends. Only "phones" is mandatory; other missing keys
// leave the unit's defaults.
HalfUnit ParseUnitList(const std::string& text, const std::string& origin) {
  HalfUnit unit;
  std::istringstream lines(text);
  std::string line;
  size_t declaredSamples = 0;
  bool havePhones = false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string key;
    if (!(fields >> key)) continue;
    if (key == "phones") {
      std::string left, right;
      if (!(fields >> left >> right)) Fail(origin, "phones: want two phones");
      unit.left = PhoneCode(left, origin);
      unit.right = PhoneCode(right, origin);
      havePhones = true;
    } else if (key == "class") {
      if (!(fields >> unit.unitClass) || unit.unitClass > 1) Fail(origin, "class: want 0 or 1");
    } else if (key == "kind") {
      int kind = -1;
      if (!(fields >> kind) || (kind != 0 && kind != 1)) Fail(origin, "kind: want 0 or 1");
      unit.kind = static_cast<UnitKind>(kind);
    } else if (key == "rate") {
      if (!(fields >> unit.sampleRate)) Fail(origin, "rate: want a number");
    } else if (key == "samples") {
      if (!(fields >> declaredSamples)) Fail(origin, "samples: want a number");
    } else if (key == "marks") {
      // Read into a wider type than it is stored in, so that 70000 is reported here instead of
      // wrapping to 4464.
      unsigned mark;
      while (fields >> mark) {
        if (mark > 0xFFFF) Fail(origin, "marks: a mark beyond 65535");
        unit.marks.push_back(static_cast<uint16_t>(mark));
      }
    } else if (key == "split") {
      if (!(fields >> unit.splitA >> unit.splitB)) Fail(origin, "split: want two numbers");
    } else if (key == "anchors") {
      if (!(fields >> unit.fitAnchor >> unit.stretchAnchor)) Fail(origin, "anchors: want two numbers");
    } else if (key == "flags") {
      std::string value;
      fields >> value;
      // Base 0 lets the prefix decide, so the "0x0010" that UnitListText writes is read as
      // hexadecimal, 16.
      unit.flags = static_cast<uint16_t>(std::stoul(value, nullptr, 0));
    } else if (key == "gain") {
      fields >> unit.gainStartDb >> unit.gainEndDb;
    } else if (key == "level") {
      fields >> unit.centreLevelDb;
    } else if (key == "carrier") {
      // The carrier may contain spaces, so the rest of the line is taken whole, less the blanks
      // before it.
      std::getline(fields >> std::ws, unit.carrier);
    }
  }
  if (!havePhones) Fail(origin, "no phones line");
  // The list holds only a count, so the unit gets that many zero samples; ReadUnit takes the
  // declared length from their number before putting the real ones in.
  unit.samples.resize(declaredSamples);
  return unit;
}

HalfUnit ReadUnit(const std::string& folder, const std::string& name) {
  const std::string base = folder + "/" + name;
  std::ifstream in(base + ".unit", std::ios::binary);
  if (!in) Fail(base + ".unit", "cannot open");
  std::stringstream text;
  text << in.rdbuf();
  HalfUnit unit = ParseUnitList(text.str(), base + ".unit");
  const size_t declared = unit.samples.size();
  MonoWave wave = ReadMonoWave(base + ".wav");
  if (wave.samples.size() != declared) Fail(base + ".wav", "holds a different number of samples than its list");
  if (wave.sampleRate != unit.sampleRate) Fail(base + ".wav", "has a different rate than its list");
  // Marks index into the samples, so with 1234 samples the highest one accepted is 1233.
  for (uint16_t mark : unit.marks)
    if (mark >= declared) Fail(base + ".unit", "a mark beyond the unit's samples");
  unit.samples = std::move(wave.samples);
  return unit;
}

}  // namespace german
