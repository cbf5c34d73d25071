/*
 * Prints a container as the text that BuildFontText reads back. DumpChildren walks the tree and
 * asks, for a run of leaves, a container or a single leaf, whether a compiler offers a source
 * form. Such a form is used only after compiling it again gave the same bytes; otherwise a leaf
 * falls back to a plain literal or hex and a container to its chunks in braces. With a SideFiles,
 * typed containers put their sources and files there and the text just names them.
 */
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/fonts/ContainerWriter.h"
#include "engine/framework/ByteOrder.h"
#include "engine/fonts/Component.h"
#include "engine/framework/Uuid.h"
#include "tools/snvfont/FontText.h"
#include "tools/snvfont/PayloadCompiler.h"
#include "tools/snvfont/TextEscapes.h"

namespace snvfont {

namespace {

using snv::ChunkId;
using snv::ChunkNode;
using snv::MakeChunkId;

constexpr size_t HexPerLine = 16;

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The reader's Word would stop at other characters, so an id that has one must be quoted.
std::string FormatId(ChunkId id) {
  std::string text = snv::ChunkIdText(id);
  for (char c : text)
    if (!IsWordChar(c)) return Quote(text);
  return text;
}

std::string Indent(int depth) { return std::string(static_cast<size_t>(depth) * 2, ' '); }

std::string HexBlock(std::string_view bytes, int depth) {
  auto hexByte = [](char c) {
    char hex[4];
    // Where char is signed, a byte such as 0xE9 would be widened to ffffffe9 without the cast.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    return std::string(hex);
  };
  if (bytes.size() <= HexPerLine) {
    std::string out = "[";
    for (char c : bytes) out += " " + hexByte(c);
    return out + " ]";
  }
  std::string out = "[\n";
  for (size_t line = 0; line < bytes.size(); line += HexPerLine) {
    std::string_view part = bytes.substr(line, HexPerLine);
    std::string hex, chars;
    for (char c : part) {
      hex += (hex.empty() ? "" : " ") + hexByte(c);
      // Line ends and other control bytes become '.', as a raw newline would end the comment and
      // leave the rest to be read as hex.
      chars += c >= 0x20 && c < 0x7F ? c : '.';
    }
    // Sixteen bytes take 16 * 3 - 1 = 47 columns; a shorter last line is padded to that so its
    // comment lines up.
    hex.resize(HexPerLine * 3 - 1, ' ');
    out += Indent(depth + 1) + hex + "  # " + chars + "\n";
  }
  return out + Indent(depth) + "]";
}

// A terminator line for an inline source that no line of it equals.
std::string HeredocTag(const std::string& source) {
  // The newlines put around both strings make the first and last line count as whole lines. For
  // the source 'a', 'END', 'b' on three lines the first tag is found and END1 is returned; a line
  // 'ENDING' does not match.
  for (int n = 0;; ++n) {
    std::string tag = n == 0 ? "END" : "END" + std::to_string(n);
    std::string line = "\n" + tag + "\n";
    std::string framed = "\n" + source + "\n";
    if (framed.find(line) == std::string::npos) return tag;
  }
}

std::optional<std::string> CompiledForm(const std::string& bytes, ChunkId id, ChunkId parent) {
  const PayloadCompiler* compiler = PayloadCompilerFor(id, parent);
  if (compiler == nullptr || !compiler->decompile || !compiler->compile) return std::nullopt;
  std::vector<uint8_t> payload(bytes.begin(), bytes.end());
  try {
    std::optional<std::string> source = compiler->decompile(payload);
    // Compiling the source again is the proof that no byte is lost. A mismatch or an exception is
    // no error: the leaf is then written in a plainer form by LeafForm.
    if (!source || compiler->compile(*source) != payload) return std::nullopt;
    std::string tag = HeredocTag(*source);
    return compiler->name + " <<" + tag + "\n" + *source + "\n" + tag;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The leaves from `first` on that a group compiler covers: ids in the order
// of its list, each at most once.
std::vector<LeafBytes> GroupRun(const ChunkNode& node, size_t first, const GroupCompiler& compiler) {
  std::vector<LeafBytes> run;
  size_t order = 0;
  for (size_t i = first; i < node.ChildCount(); ++i) {
    const ChunkNode* leaf = node.Child(i);
    if (leaf == nullptr || leaf->IsContainer()) break;
    const ChunkNode& child = *leaf;
    while (order < compiler.leaves.size() && compiler.leaves[order] != child.Id()) ++order;
    if (order == compiler.leaves.size()) break;
    // Stepping past the match keeps an id from being taken twice. With the list A, B, C and the
    // children A, C, B the run is A, C: order is 3 after C, and B finds nothing left.
    ++order;
    const snv::Stream& data = child.Data();
    const uint8_t* bytes = data.Data();
    run.push_back({child.Id(), std::vector<uint8_t>(bytes, bytes + (bytes != nullptr ? data.Length() : 0))});
  }
  return run;
}

// The group's source form of the run, when it builds back into the run.
std::optional<std::string> GroupForm(const GroupCompiler& compiler, const std::vector<LeafBytes>& run) {
  if (run.empty() || !compiler.decompile || !compiler.compile) return std::nullopt;
  try {
    std::optional<std::string> source = compiler.decompile(run);
    if (!source || compiler.compile(*source) != run) return std::nullopt;
    std::string tag = HeredocTag(*source);
    return compiler.name + " <<" + tag + "\n" + *source + "\n" + tag;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string LeafForm(const ChunkNode& leaf, ChunkId parent, int depth) {
  const snv::Stream& data = leaf.Data();
  std::string bytes(reinterpret_cast<const char*>(data.Data()), data.Data() != nullptr ? data.Length() : 0);
  ChunkId id = leaf.Id();
  if (std::optional<std::string> compiled = CompiledForm(bytes, id, parent)) return *compiled;
  if (id == snv::ChunkIdNAME || id == MakeChunkId("ALIA") || id == snv::ChunkIdVERS || id == snv::ChunkIdIVER)
    return Quote(bytes);
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  // The size tests here and below send a payload of unusual length to the hex form, since the
  // reader gives these keywords a fixed size.
  if (id == snv::ChunkIdUUID && bytes.size() == 16) return "guid " + snv::FormatGuid(snv::Uuid::FromBytes(raw));
  if (id == MakeChunkId("FLAG") && bytes.size() == 4) {
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", snv::LoadU32(raw));
    return std::string("u32 ") + number;
  }
  if (id == MakeChunkId("REQU") && bytes.size() == 20) {
    ChunkId component = snv::LoadU32(raw);
    // The reader refuses a zero byte in an id, so such a payload is left to the hex form.
    if (!snv::ChunkIdHasZeroByte(component)) return "requ " + FormatId(component) + " " + snv::FormatGuid(snv::Uuid::FromBytes(raw + 4));
  }
  return HexBlock(bytes, depth);
}

// Where the files of typed container forms go; none for a plain dump.
struct SideFiles {
  std::string stem;
  std::map<std::string, int> used;  // form name -> folders so far
  std::map<std::string, std::string> files;
};

// Declared ahead because ChunkFormText and DumpChildren call each other.
void DumpChildren(const ChunkNode& node, ChunkId nodeId, int depth, std::string& out, SideFiles* side);

std::vector<uint8_t> ChunkBytes(const ChunkNode& node) {
  std::vector<uint8_t> bytes;
  if (!snv::SerializeChunk(node, true, bytes)) bytes.clear();
  return bytes;
}

// The container in a typed form whose source, files and chunks build back
// into the very same bytes.
// A container that has a typed form but cannot take it says so in a
// comment above its chunks.
std::optional<std::string> ChunkFormText(const ChunkNode& node, ChunkId parent, int depth, SideFiles& side,
                                         std::string& note) {
  const ChunkForm* form = ChunkFormFor(node.Id(), parent);
  if (form == nullptr || !form->compile || !form->decompile) return std::nullopt;
  // Set ahead of the attempts, so that the returns below leave it for DumpChildren to print; it is
  // cleared once the bytes match. A container without a typed form returns before this and gets no
  // comment.
  note = "# not in " + form->name + " form: it would not build back into the same bytes";
  std::optional<ChunkFormDump> dump;
  try {
    dump = form->decompile(node);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!dump) return std::nullopt;
  ChunkNode rebuilt(node.Id(), true);
  // Answers from the dump itself, so the trial needs nothing on disk.
  SourceFileReader files = [&](const std::string& name) -> std::optional<std::string> {
    auto found = dump->files.find(name);
    return found == dump->files.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  try {
    form->compile(dump->source, files, *dump->extra, rebuilt);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::vector<uint8_t> original = ChunkBytes(node);
  // Without the test for empty, two chunks that both fail to serialize would count as equal.
  if (original.empty() || ChunkBytes(rebuilt) != original) return std::nullopt;
  note.clear();

  // Counts per form name, and just for containers that passed: the first folder is stem.form, the
  // second stem.form-2.
  int number = ++side.used[form->name];
  std::string folder = side.stem + "." + form->name + (number > 1 ? "-" + std::to_string(number) : "");
  for (auto& [name, bytes] : dump->files) side.files[folder + "/" + name] = std::move(bytes);
  std::string sourceName = folder + "/" + form->name + ".txt";
  side.files[sourceName] = dump->source;
  std::string text = form->name + " file " + Quote(sourceName);
  if (dump->extra->ChildCount() > 0) {
    text += " {\n";
    DumpChildren(*dump->extra, node.Id(), depth + 1, text, &side);
    text += Indent(depth) + "}";
  }
  return text;
}

void DumpChildren(const ChunkNode& node, ChunkId nodeId, int depth, std::string& out, SideFiles* side) {
  const GroupCompiler* group = GroupCompilerFor(nodeId);
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    if (group != nullptr) {
      std::vector<LeafBytes> run = GroupRun(node, i, *group);
      if (std::optional<std::string> form = GroupForm(*group, run)) {
        out += Indent(depth) + *form + "\n";
        // The loop adds the last step: a run of 3 at index 2 sets i to 4 and goes on at 5.
        // GroupForm refuses an empty run, so the size is at least 1 here.
        i += run.size() - 1;
        continue;
      }
    }
    const ChunkNode* at = node.Child(i);
    if (at == nullptr) break;
    const ChunkNode& child = *at;
    std::optional<std::string> form;
    std::string note;
    // A plain dump has no place for files and keeps its containers in braces.
    if (side != nullptr && child.IsContainer()) form = ChunkFormText(child, nodeId, depth, *side, note);
    if (!note.empty()) out += Indent(depth) + note + "\n";
    out += Indent(depth) + FormatId(child.Id()) + " ";
    if (form) {
      out += *form + "\n";
    } else if (child.IsContainer() && child.ChildCount() == 0 && child.StrayBytes().empty()) {
      out += "{ }\n";
    } else if (child.IsContainer()) {
      out += "{\n";
      DumpChildren(child, child.Id(), depth + 1, out, side);
      out += Indent(depth) + "}\n";
    } else {
      out += LeafForm(child, nodeId, depth) + "\n";
    }
  }
  // Written last, because the reader accepts no chunk behind the stray bytes of a level.
  if (!node.StrayBytes().empty()) out += Indent(depth) + "stray " + HexBlock(node.StrayBytes(), depth) + "\n";
}

std::string HeaderText(const snv::Container& container) {
  const snv::ContainerHeader& header = container.Header();
  std::string out = "header {\n";
  out += std::string("  magic ") + (header.reversed ? "reversed" : "normal") + "\n";
  out += "  type " + Quote(header.type) + "\n";
  out += "  version " + Quote(header.version) + "\n";
  out += "  time " + Quote(header.time) + "\n";
  out += "}\n";
  return out;
}

}  // namespace

std::string DumpFontText(const snv::Container& container) {
  std::string out = HeaderText(container);
  // The root's children are looked up with 0 in place of a parent id.
  DumpChildren(container.Root(), 0, 0, out, nullptr);
  return out;
}

FontTextDump DumpFontTextWithFiles(const snv::Container& container, const std::string& stem) {
  SideFiles side;
  side.stem = stem;
  FontTextDump dump;
  dump.text = HeaderText(container);
  DumpChildren(container.Root(), 0, 0, dump.text, &side);
  dump.files = std::move(side.files);
  return dump;
}

}  // namespace snvfont
