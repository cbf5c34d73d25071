// MainBase's part in speech fonts: scanning the font files into the
// catalogue, loading a file into the chain, and selecting voices.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/framework/ByteOrder.h"
#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Component.h"
#include "engine/fonts/Container.h"
#include "engine/fonts/FontScanner.h"
#include "engine/chain/MainBase.h"
#include "engine/framework/Trace.h"
#include "platform/file/FilePath.h"
#include "engine/framework/Uuid.h"

namespace snv {

namespace {

constexpr ChunkId ChunkIdREQU = MakeChunkId("REQU");
constexpr ChunkId ChunkIdALIA = MakeChunkId("ALIA");

bool HasFontExtension(const std::filesystem::path& path) {
  std::string extension = platform::Utf8FromPath(path.extension());
  return extension.size() == 4 && Base::BaseCompareNoCase(extension.c_str(), ".snv") == 0;
}

// A "REQU" entry: component id and UUID. Entries naming "FONT" (another
// voice) and damaged ones are skipped.
bool ReadRequirement(ChunkNode& requ, CatalogueEntry& required) {
  Stream& data = requ.Data();
  data.SetPosition(0);
  uint8_t id[4];
  if (!data.Read(id, 4)) return false;
  required.componentId = LoadU32(id);
  if (required.componentId == ChunkIdFONT) return false;
  return data.Read(required.uuid.bytes, 16) != 0;
}

}  // namespace

int MainBase::LoadFonts(const std::string& directory) {
  // The user's own pronunciations lie beside the fonts.
  parser_.SetDataDirectory(directory);
  std::filesystem::path folder = directory.empty() ? std::filesystem::path(".") : platform::PathFromUtf8(directory);
  // A folder that cannot be listed (or stops being listable) gives no more
  // fonts; nothing throws.
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    if (!it->is_regular_file(kindError) || !HasFontExtension(it->path())) continue;
    ScanFontFile(platform::Utf8FromPath(it->path()));
  }
  return 0;
}

int MainBase::ScanFontFile(const std::string& path) {
  if (!fonts_.HasFile(path)) {
    FontFileRecord record;
    if (ScanFontPath(path, record)) {
      Trace(TraceFonts, TraceLevelDecisions, "", "font %s: %zu components\n", path.c_str(), record.entries.size());
      fonts_.AddFile(std::move(record));
    } else if (std::find(fonts_.SkippedFiles().begin(), fonts_.SkippedFiles().end(), path) ==
               fonts_.SkippedFiles().end()) {
      Trace(TraceFonts, TraceLevelUnits, "", "font %s skipped: damaged or holds no component\n", path.c_str());
      fonts_.AddSkippedFile(path);
    }
  }
  return RefreshStates();
}

int MainBase::LoadFontFile(const std::string& path) { return LoadFontFileFor(path, nullptr); }

// A voice that requires a component of its own file which its "FONT" chunk
// has just unloaded would load the file again from within itself, without
// end. Instead the file's chunk that holds the component is offered again.
int MainBase::OfferAgain(ChunkNode& root, const CatalogueEntry& wanted) {
  for (size_t i = 0; i < root.ChildCount(); ++i) {
    ChunkNode& chunk = *root.Child(i);
    Uuid uuid;
    if (chunk.Id() == ChunkIdFONT || !chunk.IsContainer() || !ReadComponentUuid(chunk, uuid)) continue;
    if (uuid == wanted.uuid) return LoadChunk(&chunk) != 0 ? 1 : 0;
  }
  return 0;
}

int MainBase::LoadFontFileFor(const std::string& path, const CatalogueEntry* selecting) {
  if (ChunkNode* inProgress = fonts_.LoadingTree(path))
    return selecting != nullptr ? OfferAgain(*inProgress, *selecting) : 0;
  Container container;
  if (!container.Load(path)) {
    Trace(TraceFonts, TraceLevelDecisions, "", "font %s does not load: %s at offset %llu\n", path.c_str(),
          container.LastFailure().what.c_str(), static_cast<unsigned long long>(container.LastFailure().offset));
    return 0;
  }
  Trace(TraceFonts, TraceLevelDecisions, "", "loading font %s\n", path.c_str());
  fonts_.BeginLoading(path, container.Root(), selecting);
  int result = 0;
  ChunkNode& root = container.Root();
  for (size_t i = 0; i < root.ChildCount(); ++i) result |= LoadChunk(root.Child(i));
  fonts_.EndLoading();
  return result != 0 ? 1 : 0;
}

int MainBase::LoadChunk(ChunkNode* chunk) {
  if (chunk == nullptr) return 0;
  if (chunk->Id() != ChunkIdFONT) return PassChunk(chunk);
  if (chunk->FindChild(ChunkIdUUID) == nullptr || chunk->FindChild(ChunkIdVERS) == nullptr ||
      chunk->FindChild(ChunkIdNAME) == nullptr || chunk->FindChild(ChunkIdALIA) == nullptr)
    return 0;
  if (!IsVoiceBeingSelected(*chunk)) return 0;
  UnloadAll();
  std::vector<CatalogueEntry> selected;
  for (ChunkNode* requ = chunk->FindChild(ChunkIdREQU); requ != nullptr; requ = chunk->FindNextChild(ChunkIdREQU)) {
    CatalogueEntry required;
    if (!ReadRequirement(*requ, required)) continue;
    SelectVoice(required);
    selected.push_back(required);
  }
  // A file loaded for a later requirement may have made its own components
  // of the same modules current; the voice's own are to be current.
  for (const CatalogueEntry& required : selected) Base::SelectVoice(required);
  return 1;
}

// A file loaded to select one entry may hold other voices: their "FONT"
// chunks would select their own components over the wanted ones.
bool MainBase::IsVoiceBeingSelected(ChunkNode& font) {
  const CatalogueEntry* selecting = fonts_.Selecting();
  if (selecting == nullptr) return true;
  Uuid uuid;
  return ReadComponentUuid(font, uuid) && uuid == selecting->uuid;
}

int MainBase::SelectVoice(const CatalogueEntry& entry) {
  if (TraceOn())
    Trace(TraceFonts, TraceLevelDecisions, "", "select %s %s\n", ChunkIdText(entry.componentId).c_str(),
          FormatGuid(entry.uuid).c_str());
  if (Base::SelectVoice(entry)) return RefreshStates();
  const FontFileRecord* file = fonts_.FileProviding(entry.uuid);
  if (file == nullptr) return 0;
  // The record may move while the file loads; keep the path and the entry.
  std::string path = file->path;
  CatalogueEntry wanted = entry;
  if (LoadFontFileFor(path, &wanted)) {
    // The file's later components of the same module became current as they
    // were loaded; the wanted one is to be current.
    Base::SelectVoice(wanted);
  }
  return RefreshStates();
}

int MainBase::SelectVoiceByName(const char* name, int, int, int) {
  if (name == nullptr) return 0;
  for (const CatalogueEntry& entry : fonts_.Entries()) {
    if (CompareNoCase(entry.alias.c_str(), name) != 0) continue;
    CatalogueEntry chosen = entry;
    return SelectVoice(chosen);
  }
  return 0;
}

int MainBase::ReleaseVoice(const CatalogueEntry& entry) {
  if (!Base::ReleaseVoice(entry)) return 0;
  return RefreshStates();
}

int MainBase::QueryVoice(const CatalogueEntry& entry) { return Base::QueryVoice(entry); }

int MainBase::RefreshStates() {
  for (CatalogueEntry& entry : fonts_.Entries()) {
    int answer = Base::QueryVoice(entry);
    uint32_t state = answer != 0 ? static_cast<uint32_t>(answer) & EntryStateMask : EntryInFileOnly;
    entry.flags = (entry.flags & ~EntryStateMask) | state;
  }
  fonts_.Recount();
  return 1;
}

}  // namespace snv
