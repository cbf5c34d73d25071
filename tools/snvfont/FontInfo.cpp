/*
 * Writes the readable summary of a font file: header fields first, then one line per catalogue
 * entry. For entries that are voices it goes back to the chunk tree, finds the container with the
 * entry's UUID and lists what its requirement leaves name. The functions only read the container
 * and return text, each line ending in a newline.
 */
#include "tools/snvfont/FontInfo.h"

#include <cstdio>

#include "engine/framework/ByteOrder.h"
#include "engine/fonts/Component.h"
#include "engine/fonts/FontCatalogue.h"
#include "engine/fonts/FontReadings.h"
#include "tools/snvfont/TextEscapes.h"

namespace snvfont {

namespace {

using snv::ChunkNode;

const snv::ChunkId REQU = snv::MakeChunkId("REQU");

std::string TimeText(const snv::CreationTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

// The first "FONT" container, depth-first, whose "UUID" is this one.
const ChunkNode* FindVoice(const ChunkNode& node, const snv::Uuid& uuid) {
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    ChunkNode& child = *node.Child(i);
    if (!child.IsContainer()) continue;
    snv::Uuid found;
    if (child.Id() == snv::ChunkIdFONT && snv::ReadComponentUuid(child, found) && found == uuid) return &child;
    // A FONT that does not match is searched inside as well. The result points into the
    // container's tree and is not owned by the caller.
    if (const ChunkNode* inner = FindVoice(child, uuid)) return inner;
  }
  return nullptr;
}

std::string Requirements(const ChunkNode& voice) {
  std::string out;
  for (size_t i = 0; i < voice.ChildCount(); ++i) {
    const ChunkNode& child = *voice.Child(i);
    // Looks at direct children alone and passes over a container that bears this id, since the
    // requirement is read from a leaf's data.
    if (child.Id() != REQU || child.IsContainer()) continue;
    const snv::Stream& data = child.Data();
    // A requirement is a 4-byte id followed by a 16-byte UUID. The length is tested before either
    // is read, and a short leaf is reported with its size while the listing goes on; bytes beyond
    // 20 are ignored.
    if (data.Length() < 20) {
      out += "      requires (damaged: " + std::to_string(data.Length()) + " bytes)\n";
      continue;
    }
    snv::ChunkId id = snv::LoadU32(data.Data());
    out += "      requires " + snv::ChunkIdText(id) + " " + snv::FormatGuid(snv::Uuid::FromBytes(data.Data() + 4));
    out += id == snv::ChunkIdFONT ? "  (a voice: skipped)\n" : "\n";
  }
  return out.empty() ? "      requires nothing\n" : out;
}

std::string DescribeEntry(const snv::Container& container, const snv::CatalogueEntry& entry) {
  // An entry with component id 0 has no chunk id to print and is shown as "(body)". Name, alias,
  // gender and age appear only when they are not empty.
  std::string out = "  " + (entry.componentId == 0 ? std::string("(body)") : snv::ChunkIdText(entry.componentId)) +
                    " " + snv::FormatGuid(entry.uuid);
  if (!entry.name.empty()) out += "  name " + Quote(entry.name);
  if (!entry.alias.empty()) out += "  alias " + Quote(entry.alias);
  std::string gender = snv::GenderWord(snv::GenderFromFlags(entry.flags));
  std::string age = snv::AgeWord(snv::AgeFromFlags(entry.flags));
  if (!gender.empty()) out += "  " + gender;
  if (!age.empty()) out += "  " + age;
  out += "\n";
  if (entry.componentId == snv::ChunkIdFONT) {
    const ChunkNode* voice = FindVoice(container.Root(), entry.uuid);
    // When no container matches the UUID, the entry keeps its line but gets no requirement lines,
    // not even "requires nothing".
    if (voice != nullptr) out += Requirements(*voice);
  }
  return out;
}

}  // namespace

std::string DescribeFont(const snv::Container& container, const std::vector<snv::CatalogueEntry>& entries,
                         bool scanned) {
  const snv::ContainerHeader& header = container.Header();
  std::string out;
  out += "type        " + Quote(header.type) + "\n";
  out += "version     " + Quote(header.version) + "\n";
  out += "created     " + TimeText(header.Time()) + " (" + Quote(header.time) + ")\n";
  out += std::string("byte order  ") + (header.reversed ? "reversed" : "normal") + "\n";
  // Without a scan the entries are not looked at, and the text ends after the header and this
  // line.
  if (!scanned) return out + "components  none: the engine ignores this file\n";
  size_t voices = 0;
  for (const snv::CatalogueEntry& entry : entries) voices += entry.componentId == snv::ChunkIdFONT ? 1 : 0;
  // The first number includes the voices: three entries with one FONT among them give "3 (1
  // voice)", and none at all give "0 (0 voices)".
  out += "components  " + std::to_string(entries.size()) + " (" + std::to_string(voices) + (voices == 1 ? " voice)\n" : " voices)\n");
  for (const snv::CatalogueEntry& entry : entries) out += DescribeEntry(container, entry);
  return out;
}

}  // namespace snvfont
