/*
 * Converts the sound tables between their packed bytes and ParserSounds. The reader checks two
 * opening bytes, cuts three length-prefixed parts off one cursor, then reads the substitutions
 * from what that cursor has left, so the order of these steps is the order in which the writer
 * lays the parts down. The helpers read several bytes before they look at the cursor's Ok(), which
 * decides whether the values read count.
 */
#include "engine/text/ParserSounds.h"

#include "engine/framework/ByteOrder.h"
#include "engine/text/ByteCursor.h"

namespace snv {

namespace {

// The cursor is a copy, so the caller's own does not move. Each loop tests Ok(), so a table cut
// short ends the loops instead of running through its promised counts; the last entries may then
// be partial, which the returned Ok() reports.
bool ReadJunctions(ByteCursor in, std::vector<JunctionGroup>& groups) {
  const uint8_t count = in.Byte();
  for (int g = 0; g < count && in.Ok(); ++g) {
    JunctionGroup group;
    group.descriptor = in.Byte();
    const uint8_t rows = in.Byte();
    for (int r = 0; r < rows && in.Ok(); ++r) {
      JunctionRow row;
      row.left = in.Byte();
      const uint8_t pairs = in.Byte();
      for (int p = 0; p < pairs && in.Ok(); ++p) {
        JunctionPair pair;
        pair.right = in.Byte();
        pair.type = in.Byte();
        row.pairs.push_back(pair);
      }
      group.rows.push_back(std::move(row));
    }
    groups.push_back(std::move(group));
  }
  return in.Ok();
}

// With E for OnsetEnd, the bytes 5 7 E 9 0 give {5, 7} and {9}: open says that codes followed the
// last E, so the unended entry is kept. Two E in a row give an empty onset.
void ReadOnsets(const ByteCursor& in, std::vector<std::vector<uint8_t>>& onsets) {
  const uint8_t* part = in.Data();
  const size_t length = in.Size();
  std::vector<uint8_t> entry;
  bool open = false;
  for (size_t i = 0; i < length && part[i] != 0; ++i) {
    if (part[i] == pars::OnsetEnd) {
      onsets.push_back(std::move(entry));
      entry.clear();
      open = false;
    } else {
      entry.push_back(part[i]);
      open = true;
    }
  }
  if (open) onsets.push_back(std::move(entry));
}

// Running out of bytes also ends the loop and returns what was gathered, so callers must test Ok()
// to tell that from a real NUL.
std::vector<uint8_t> NulEnded(ByteCursor& in) {
  std::vector<uint8_t> bytes;
  for (;;) {
    const uint8_t byte = in.Byte();
    if (!in.Ok() || byte == 0) return bytes;
    bytes.push_back(byte);
  }
}

bool ReadSubstitutions(ByteCursor& in, std::vector<Substitution>& rules) {
  const uint32_t count = in.U32();
  // Each rule takes at least its two NULs.
  if (!in.Ok() || count > in.Remaining() / 2) return false;
  // The check above bounds this allocation: with 10 bytes left, a count of 6 is refused.
  rules.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Substitution rule;
    rule.pattern = NulEnded(in);
    rule.replacement = NulEnded(in);
    if (!in.Ok()) return false;
    rules.push_back(std::move(rule));
  }
  return true;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  StoreU32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

void PutPart(std::vector<uint8_t>& out, const std::vector<uint8_t>& part) {
  PutU32(out, static_cast<uint32_t>(part.size()));
  out.insert(out.end(), part.begin(), part.end());
}

}  // namespace

// The old contents of sounds are dropped first, and on false it may hold the parts read before the
// failure.
bool ReadParserSounds(const uint8_t* bytes, size_t size, ParserSounds& sounds) {
  sounds = ParserSounds();
  ByteCursor in(bytes, size);
  if (in.Byte() != pars::SoundMagic0 || in.Byte() != pars::SoundMagic1) return false;
  ByteCursor properties = in.U32Part();
  // Both bytes of a property must be present: a part of 5 bytes fills codes 0 and 1 and ignores
  // the last byte.
  for (size_t code = 0; code < 256 && 2 * code + 1 < properties.Size(); ++code)
    sounds.properties[code] = LoadU16(properties.Data() + 2 * code);
  ByteCursor junctions = in.U32Part();
  ByteCursor onsets = in.U32Part();
  if (!in.Ok() || !ReadJunctions(junctions, sounds.junctions)) return false;
  ReadOnsets(onsets, sounds.onsets);
  return ReadSubstitutions(in, sounds.substitutions);
}

std::vector<uint8_t> WriteParserSounds(const ParserSounds& sounds) {
  std::vector<uint8_t> out{pars::SoundMagic0, pars::SoundMagic1};
  std::vector<uint8_t> properties(pars::SymbolPropertiesSize);
  for (size_t code = 0; code < 256; ++code) StoreU16(properties.data() + 2 * code, sounds.properties[code]);
  PutPart(out, properties);
  // Each count in this table takes a single byte, so groups, rows per group and pairs per row are
  // limited to 255.
  std::vector<uint8_t> junctions{static_cast<uint8_t>(sounds.junctions.size())};
  for (const JunctionGroup& group : sounds.junctions) {
    junctions.push_back(group.descriptor);
    junctions.push_back(static_cast<uint8_t>(group.rows.size()));
    for (const JunctionRow& row : group.rows) {
      junctions.push_back(row.left);
      junctions.push_back(static_cast<uint8_t>(row.pairs.size()));
      for (const JunctionPair& pair : row.pairs) {
        junctions.push_back(pair.right);
        junctions.push_back(pair.type);
      }
    }
  }
  PutPart(out, junctions);
  std::vector<uint8_t> onsets;
  for (const std::vector<uint8_t>& onset : sounds.onsets) {
    onsets.insert(onsets.end(), onset.begin(), onset.end());
    onsets.push_back(pars::OnsetEnd);
  }
  // Written even when there are no onsets, so an empty list is a part of one byte.
  onsets.push_back(0);
  PutPart(out, onsets);
  PutU32(out, static_cast<uint32_t>(sounds.substitutions.size()));
  for (const Substitution& rule : sounds.substitutions) {
    out.insert(out.end(), rule.pattern.begin(), rule.pattern.end());
    out.push_back(0);
    out.insert(out.end(), rule.replacement.begin(), rule.replacement.end());
    out.push_back(0);
  }
  return out;
}

}  // namespace snv
