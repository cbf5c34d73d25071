/*
 * Gives two separate readings of a speech font. The manager's loads the whole container into a
 * tree and walks its "FONT" chunk. The installer's goes through a source in order, decoding the
 * header and then only chunk headers until an identity turns up, so no tree is built. The flag and
 * word helpers turn the results into enums and display text.
 */
#include "engine/fonts/FontReadings.h"

#include <cstring>

#include "engine/framework/ByteOrder.h"
#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Component.h"
#include "engine/fonts/Container.h"
#include "engine/fonts/FontWriter.h"

namespace snv {

namespace {

constexpr ChunkId ChunkIdFONT = MakeChunkId("FONT");
constexpr ChunkId ChunkIdFLAG = MakeChunkId("FLAG");

// One reading is shared by the whole recursion, so a nested leaf replaces a value found earlier at
// a higher level. A "FLAG" of another length than 4 leaves gender and age as they were.
void WalkVoice(const ChunkNode& node, VoiceReading& out) {
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    const ChunkNode& child = *node.Child(i);
    if (child.IsContainer()) {
      WalkVoice(child, out);
      continue;
    }
    const Stream& data = child.Data();
    if (child.Id() == ChunkIdNAME) {
      out.name = LeafText(child);
    } else if (child.Id() == ChunkIdFLAG && data.Length() == 4) {
      uint32_t flags = LoadU32(data.Data());
      out.gender = GenderFromFlags(flags);
      out.age = AgeFromFlags(flags);
    }
  }
}

int ReadVoice(Container& container, VoiceReading& out) {
  out = VoiceReading{};
  ChunkNode* font = container.Root().FindChild(ChunkIdFONT);
  if (font == nullptr || !font->IsContainer()) return 0;
  WalkVoice(*font, out);
  return out.name.empty() ? 0 : 1;
}

// Depth-first, in file order, up to the first "UUID" leaf.
bool FindIdentity(ContainerSource& source, uint64_t length, int depth, Uuid& out, bool& damaged) {
  uint64_t remaining = length;
  while (remaining >= ChunkHeaderSize) {
    uint8_t head[ChunkHeaderSize];
    if (!source.Read(head, sizeof head)) break;
    remaining -= ChunkHeaderSize;
    ChunkId id = LoadU32(head);
    uint32_t size = LoadU32(head + 4);
    uint32_t chunkLength = size & ChunkLengthMask;
    // Checked before the subtraction, since remaining is unsigned and would wrap.
    if (chunkLength > remaining) break;
    remaining -= chunkLength;
    if ((size & ContainerSizeBit) != 0) {
      uint64_t start = source.Offset();
      if (depth < MaxChunkDepth && FindIdentity(source, chunkLength, depth + 1, out, damaged)) return true;
      // The nested search may stop short of the chunk's end, so the rest is skipped to reach the
      // next header. In a 20-byte container holding one 8-byte leaf, header and data take 16 and 4
      // are skipped. A container beyond the depth limit is skipped whole.
      if (damaged || !source.Skip(chunkLength - (source.Offset() - start))) break;
    } else if (id == ChunkIdUUID && chunkLength >= 16) {
      return source.Read(out.bytes, 16);
    } else if (!source.Skip(chunkLength)) {
      break;
    }
  }
  // Fewer than 8 bytes left over is a normal end. Stopping with room for another header means
  // damage, and the flag makes the enclosing levels stop too.
  if (remaining >= ChunkHeaderSize) damaged = true;
  return false;
}

}  // namespace

VoiceGender GenderFromFlags(uint32_t flags) {
  // The order of the tests sets the precedence: with both bits set the result is Female.
  if ((flags & FlagFemale) != 0) return VoiceGender::Female;
  if ((flags & FlagMale) != 0) return VoiceGender::Male;
  return VoiceGender::Unknown;
}

VoiceAge AgeFromFlags(uint32_t flags) {
  if ((flags & FlagSenior) != 0) return VoiceAge::Senior;
  if ((flags & FlagAdult) != 0) return VoiceAge::Adult;
  if ((flags & FlagTeen) != 0) return VoiceAge::Teen;
  if ((flags & FlagChild) != 0) return VoiceAge::Child;
  return VoiceAge::Unknown;
}

const char* GenderWord(VoiceGender gender) {
  switch (gender) {
    case VoiceGender::Male: return "Male";
    case VoiceGender::Female: return "Female";
    case VoiceGender::Unknown: break;
  }
  return "";
}

const char* AgeWord(VoiceAge age) {
  switch (age) {
    case VoiceAge::Child: return "Child";
    case VoiceAge::Teen: return "Teen";
    case VoiceAge::Adult: return "Adult";
    case VoiceAge::Senior: return "Senior";
    case VoiceAge::Unknown: break;
  }
  return "";
}

int ReadVoiceForManager(const std::string& path, VoiceReading& out) {
  Container container;
  if (!container.Load(path)) return 0;
  return ReadVoice(container, out);
}

int ReadVoiceForManager(const uint8_t* bytes, size_t size, VoiceReading& out) {
  Container container;
  if (!container.LoadBytes(bytes, size)) return 0;
  return ReadVoice(container, out);
}

// Expects the source at the start of the file, as the first bytes are taken for the header and the
// rest for the body.
int ReadFontForSetup(ContainerSource& source, SetupReading& out) {
  out = SetupReading{};
  uint8_t head[ContainerHeaderSize];
  ContainerHeader header;
  if (!source.Read(head, sizeof head) || !DecodeContainerHeader(head, header)) return 0;
  if (header.type != SpeechFontType) return 0;
  out.isFont = true;
  out.time = header.Time();
  bool damaged = false;
  out.hasIdentity = FindIdentity(source, source.Size() - ContainerHeaderSize, 0, out.identity, damaged);
  return 1;
}

int ReadFontForSetup(const std::string& path, SetupReading& out) {
  // Cleared here as well, because a failed open returns before the other overload is reached.
  out = SetupReading{};
  FileSource source;
  if (!source.Open(path)) return 0;
  return ReadFontForSetup(source, out);
}

bool IsSameVoice(const SetupReading& a, const SetupReading& b) {
  // Two fonts that both lack an identity are not the same voice, whatever their identity fields
  // hold.
  return a.hasIdentity && b.hasIdentity && a.identity == b.identity;
}

// Strictly later: of two fonts with equal times neither is newer.
bool IsNewerFont(const SetupReading& a, const SetupReading& b) { return a.time > b.time; }

}  // namespace snv
