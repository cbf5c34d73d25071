/*
 * Turns the text form of a font into the bytes of a container. BuildFontText checks the
 * command-line time and hands over to a Reader, which goes through the header and then the items,
 * building a tree of ChunkNode that is serialized at the end. The read methods share one position
 * and one line count, so each starts where the one before it stopped. A value is a literal, the
 * bytes of a file, or a source that a compiler found by its keyword turns into bytes.
 */
#include <filesystem>
#include <memory>
#include <string>

#include "engine/framework/ByteOrder.h"
#include "engine/fonts/ContainerWriter.h"
#include "engine/framework/Status.h"
#include "engine/framework/Uuid.h"
#include "tools/snvfont/FontText.h"
#include "tools/common/InputFile.h"
#include "tools/snvfont/PayloadCompiler.h"

namespace snvfont {

namespace {

using snv::ChunkId;
using snv::ChunkNode;

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Gives -1 for a character that is no hexadecimal digit. That includes the '\0' Peek returns at
// the end of the text, so callers need to test just the sign.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A recursive-descent reader over the text, keeping the line for messages.
class Reader {
 public:
  // Both members are references, so the BuildInput has to outlive the reader.
  explicit Reader(const BuildInput& input) : input_(input), text_(input.text) {}

  // ReadItems returns at the end of the text or at a '}' that it leaves unread. Nested calls have
  // a caller that takes this '}', but here nothing opened a level, so text left over means a brace
  // too many.
  std::vector<uint8_t> Build() {
    ReadHeader();
    ChunkNode root(snv::BlankChunkId, true);
    ReadItems(root, 0);
    SkipSpace();
    if (!AtEnd()) Fail("'}' without a matching '{'");
    if (input_.time) header_.time = *input_.time;
    if (!timeGiven_ && !input_.time) {
      // The position is at the end of the text by now, so the message is pointed back at the
      // header.
      line_ = headerLine_;
      Fail("no header time: give 'time' in the header or --time on the command line");
    }
    std::vector<uint8_t> bytes;
    if (!snv::SerializeContainer(header_, root, true, bytes))
      throw BuildError(input_.sourceName + ": the font is larger than a container can hold");
    return bytes;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw BuildError(input_.sourceName + ":" + std::to_string(line_) + ": " + what);
  }

  bool AtEnd() const { return at_ >= text_.size(); }
  // The '\0' at the end differs from the characters the callers look for, so a comparison with one
  // of them simply fails there.
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  // Must not be called at the end of the text. Lines are counted here, so code that sets at_
  // directly either steps over text without newlines or restores line_ as well.
  char Take() {
    char c = text_[at_++];
    if (c == '\n') ++line_;
    return c;
  }

  void SkipSpace() {
    while (!AtEnd()) {
      char c = Peek();
      if (c == '#') {
        while (!AtEnd() && Peek() != '\n') Take();
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        Take();
      } else {
        return;
      }
    }
  }

  void Expect(char c) {
    SkipSpace();
    if (Peek() != c) Fail(std::string("expected '") + c + "'" + Found());
    Take();
  }

  std::string Found() const {
    if (AtEnd()) return " but the text ends";
    size_t end = at_;
    while (end < text_.size() && end - at_ < 20 && text_[end] != '\n' && text_[end] != ' ') ++end;
    return " at '" + text_.substr(at_, end - at_) + "'";
  }

  std::string Word() {
    SkipSpace();
    size_t start = at_;
    while (!AtEnd() && IsWordChar(Peek())) Take();
    return text_.substr(start, at_ - start);
  }

  // A run of characters up to white space (a GUID, a number).
  std::string Token() {
    SkipSpace();
    size_t start = at_;
    while (!AtEnd() && Peek() != ' ' && Peek() != '\t' && Peek() != '\r' && Peek() != '\n' && Peek() != '#') Take();
    return text_.substr(start, at_ - start);
  }

  std::string Quoted() {
    Expect('"');
    std::string out;
    for (;;) {
      if (AtEnd() || Peek() == '\n') Fail("text not closed with '\"'");
      char c = Take();
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (AtEnd()) Fail("text not closed with '\"'");
      char e = Take();
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'x': {
          // Exactly two digits are read, and the second is checked before it is taken: \x41 gives
          // 4 * 16 + 1 = 65, the letter A. At the end of the text HexValue gives -1 and the same
          // message follows.
          int high = HexValue(Peek());
          if (high >= 0) Take();
          int low = HexValue(Peek());
          if (high < 0 || low < 0) Fail("\\x needs two hexadecimal digits");
          Take();
          out += static_cast<char>(high * 16 + low);
          break;
        }
        default: Fail(std::string("unknown escape \\") + e);
      }
    }
  }

  // Collects digits in pairs, with high holding the first digit of an open pair and -1 between
  // pairs. White space and comments may stand anywhere, even inside a pair, so '4 1' gives the
  // byte 0x41. '[ ]' gives an empty payload.
  std::string Hex() {
    Expect('[');
    std::string out;
    int high = -1;
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("hex bytes not closed with ']'");
      if (Peek() == ']') break;
      int v = HexValue(Peek());
      if (v < 0) Fail("not a hexadecimal digit" + Found());
      Take();
      if (high < 0) {
        high = v;
      } else {
        out += static_cast<char>(high * 16 + v);
        high = -1;
      }
    }
    if (high >= 0) Fail("odd number of hexadecimal digits");
    Take();
    return out;
  }

  // An id with characters outside letters, digits and '_' has to be quoted, since Word stops at
  // them. The size counts bytes after the escapes are resolved.
  ChunkId Id() {
    SkipSpace();
    std::string id = Peek() == '"' ? Quoted() : Word();
    if (id.size() != 4) Fail("a chunk id has four characters" + (id.empty() ? Found() : ": '" + id + "'"));
    for (char c : id)
      if (c == '\0') Fail("a chunk id has no zero byte");
    return snv::LoadU32(reinterpret_cast<const uint8_t*>(id.data()));
  }

  snv::Uuid Guid() {
    std::string token = Token();
    std::optional<snv::Uuid> uuid = snv::ParseGuid(token);
    if (!uuid) Fail("not a UUID: '" + token + "'");
    return *uuid;
  }

  uint32_t Number() {
    std::string token = Token();
    try {
      // Base 0 lets the prefix choose: 0x10 is 16, 010 is 8 and 10 is 10. Comparing used with the
      // token length refuses trailing characters such as 12z, which stoull alone would accept as
      // 12.
      size_t used = 0;
      unsigned long long value = std::stoull(token, &used, 0);
      if (used == token.size() && value <= 0xFFFFFFFFull) return static_cast<uint32_t>(value);
    } catch (const std::exception&) {
    }
    Fail("not a 32-bit number: '" + token + "'");
  }

  std::string FileBytes(const std::string& name) {
    if (!input_.allowFiles && input_.files == nullptr) Fail("leaves from files are not allowed here");
    std::optional<std::string> bytes = SideFile(name);
    if (!bytes) Fail("cannot read '" + name + "'");
    return *bytes;
  }

  // A file named relative to the text, from the given files or the disk.
  std::optional<std::string> SideFile(const std::string& name) const {
    // With a map of files the disk is not touched. The keys have to be normalized paths with '/',
    // because the name is brought to that form before the lookup: 'a/../b.txt' is looked up as
    // 'b.txt'.
    if (input_.files != nullptr) {
      auto found = input_.files->find(std::filesystem::path(name).lexically_normal().generic_string());
      return found == input_.files->end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    // FileBytes has refused this case already; the test is for the side files that a chunk form
    // asks for through its callback.
    if (!input_.allowFiles) return std::nullopt;
    std::filesystem::path path(name);
    if (path.is_relative()) path = std::filesystem::path(input_.baseDirectory) / path;
    try {
      return tools::ReadInputFile(path.string());
    } catch (const std::runtime_error& error) {
      Fail(error.what());
    }
  }

  // The lines after "<<TAG" up to the line that is TAG alone.
  std::string Heredoc() {
    if (text_.compare(at_, 2, "<<") != 0) Fail("expected '<<TAG' or 'file'" + Found());
    at_ += 2;
    std::string tag = Word();
    if (tag.empty()) Fail("'<<' needs a terminator word");
    while (!AtEnd() && Peek() != '\n') {
      if (Peek() != ' ' && Peek() != '\t' && Peek() != '\r') Fail("nothing may follow '<<" + tag + "' on its line");
      Take();
    }
    if (AtEnd()) Fail("inline text without its '" + tag + "' line");
    Take();
    size_t start = at_;
    int startLine = line_;
    for (;;) {
      size_t end = text_.find('\n', at_);
      std::string_view lineText(text_.data() + at_, (end == std::string::npos ? text_.size() : end) - at_);
      // The terminator has to start in the first column. The second comparison accepts it in a
      // text with CRLF line ends.
      if (lineText == tag || lineText == tag + "\r") {
        // The newline before the terminator belongs to the syntax and is cut off. With '<<END' at
        // position 0, then 'ab' and 'END' on lines of their own, start is 6 and at_ is 9, which
        // gives substr(6, 2), 'ab'. A terminator right on the first line would make the length
        // negative, hence the empty string.
        std::string source = at_ > start ? text_.substr(start, at_ - 1 - start) : std::string();
        at_ += lineText.size();
        sourceLine_ = startLine;
        return source;
      }
      if (end == std::string::npos) Fail("inline text without its '" + tag + "' line");
      at_ = end;
      Take();
    }
  }

  // A compiler's source, inline or from a file, and where its lines are.
  struct Source {
    std::string text;
    std::string where;
    // Line of the outer text that holds the first line of the source; 1 for a file, whose own
    // lines are counted.
    int firstLine = 1;
  };

  Source CompilerSource(const std::string& name) {
    SkipSpace();
    Source source;
    if (Peek() == '<') {
      source.text = Heredoc();
      source.where = input_.sourceName;
      source.firstLine = sourceLine_;
    } else if (Word() == "file") {
      source.where = Quoted();
      source.text = FileBytes(source.where);
    } else {
      Fail("expected '<<TAG' or 'file' after '" + name + "'");
    }
    return source;
  }

  template <class Compile>
  auto CompileSource(const Source& source, Compile compile) {
    try {
      return compile(source.text);
    } catch (const CompileError& error) {
      int line = error.Line() > 0 ? error.Line() + source.firstLine - 1 : 0;
      throw BuildError(source.where + ":" + (line > 0 ? std::to_string(line) + ": " : " ") + error.what());
    }
  }

  std::string Compiled(const PayloadCompiler& compiler) {
    Source source = CompilerSource(compiler.name);
    std::vector<uint8_t> bytes = CompileSource(source, compiler.compile);
    if (compiler.check) Report(compiler.check(source.text), source.where, source.firstLine);
    return std::string(bytes.begin(), bytes.end());
  }

  void CompiledGroup(ChunkNode& parent, const GroupCompiler& compiler) {
    if (!parent.StrayBytes().empty()) Fail("stray bytes come after the last chunk of their level");
    std::vector<LeafBytes> leaves = CompileSource(CompilerSource(compiler.name), compiler.compile);
    for (const LeafBytes& leaf : leaves) {
      if (leaf.bytes.size() > snv::ChunkLengthMask) Fail("payload too large");
      ChunkNode* child = parent.AddChild(leaf.id);
      if (!child->SetData(leaf.bytes.data(), static_cast<uint32_t>(leaf.bytes.size())))
        Fail("payload of " + std::to_string(leaf.bytes.size()) + " bytes is too large for the engine");
    }
  }

  // Faults of a source that compiled, at their places in the text or file.
  void Report(const std::vector<SourceDiagnostic>& diagnostics, const std::string& where, int firstLine) {
    std::vector<std::string> lines;
    for (const SourceDiagnostic& d : diagnostics) {
      lines.push_back(where + ":" + std::to_string(d.line + firstLine - 1) + ":" + std::to_string(d.column) + ": " +
                      d.message);
    }
    if (lines.empty()) return;
    if (input_.strict) {
      std::string all;
      for (const std::string& line : lines) all += line + "\n";
      throw BuildError(all + std::to_string(lines.size()) + (lines.size() == 1 ? " fault" : " faults") +
                       " in rule patterns (--strict makes them errors)");
    }
    if (input_.warnings != nullptr) input_.warnings->insert(input_.warnings->end(), lines.begin(), lines.end());
  }

  std::string LeafValue() {
    SkipSpace();
    char c = Peek();
    if (c == '"') return Quoted();
    if (c == '[') return Hex();
    std::string form = Word();
    if (form == "guid") {
      snv::Uuid uuid = Guid();
      return std::string(reinterpret_cast<const char*>(uuid.bytes), 16);
    }
    if (form == "u32") {
      uint8_t bytes[4];
      snv::StoreU32(bytes, Number());
      return std::string(reinterpret_cast<const char*>(bytes), 4);
    }
    if (form == "requ") {
      uint8_t bytes[4];
      snv::StoreU32(bytes, Id());
      snv::Uuid uuid = Guid();
      return std::string(reinterpret_cast<const char*>(bytes), 4) +
             std::string(reinterpret_cast<const char*>(uuid.bytes), 16);
    }
    if (form == "file") return FileBytes(Quoted());
    if (form == "textfile") return FileBytes(Quoted()) + '\0';
    if (const PayloadCompiler* compiler = FindPayloadCompiler(form)) return Compiled(*compiler);
    Fail(form.empty() ? "expected a value" + Found() : "unknown payload form '" + form + "'");
  }

  void ReadItems(ChunkNode& parent, int depth) {
    for (;;) {
      SkipSpace();
      if (AtEnd() || Peek() == '}') return;
      // The word may turn out to be the id of a chunk. Position and line are then both set back
      // and ReadChunk reads it again, this time as an id that may also be quoted.
      size_t mark = at_;
      int markLine = line_;
      std::string word = Word();
      if (word == "stray") {
        std::string stray = Hex();
        if (stray.size() > 7) Fail("at most 7 stray bytes");
        parent.SetStrayBytes(stray);
        continue;
      }
      if (const GroupCompiler* compiler = FindGroupCompiler(word)) {
        CompiledGroup(parent, *compiler);
        continue;
      }
      at_ = mark;
      line_ = markLine;
      ReadChunk(parent, depth);
    }
  }

  // A whole container from the source of a typed form, with the chunks in
  // braces after it.
  void ReadChunkForm(ChunkNode& parent, ChunkId id, const ChunkForm& form, int depth) {
    SkipSpace();
    std::string source, where, folder;
    int firstLine = 1;
    if (Peek() == '<') {
      source = Heredoc();
      where = input_.sourceName;
      firstLine = sourceLine_;
    } else if (Word() == "file") {
      std::string name = Quoted();
      source = FileBytes(name);
      where = name;
      // Side files are looked up next to the source file. An inline source leaves folder empty, so
      // its names are relative to the text.
      folder = std::filesystem::path(name).parent_path().generic_string();
    } else {
      Fail("expected '<<TAG' or 'file' after '" + form.name + "'");
    }
    // Holds the chunks in braces apart from the container, because the form's compiler gets them
    // as an argument of their own and fills the container.
    ChunkNode extra(snv::BlankChunkId, true);
    SkipSpace();
    if (Peek() == '{') {
      if (depth + 1 >= snv::MaxChunkDepth) Fail("containers nested too deep");
      Take();
      ReadItems(extra, depth + 1);
      Expect('}');
    }
    ChunkNode* container = parent.AddChild(id, true);
    // Captures locals by reference, so it must not be kept beyond this call. A name that is not
    // among the given files comes back as nullopt and is left to the compiler to judge.
    SourceFileReader files = [&](const std::string& name) {
      return SideFile((std::filesystem::path(folder) / name).generic_string());
    };
    try {
      form.compile(source, files, extra, *container);
    } catch (const CompileError& error) {
      int line = error.Line() > 0 ? error.Line() + firstLine - 1 : 0;
      throw BuildError(where + ":" + (line > 0 ? std::to_string(line) + ": " : " ") + error.what());
    }
  }

  void ReadChunk(ChunkNode& parent, int depth) {
    ChunkId id = Id();
    if (!parent.StrayBytes().empty()) Fail("stray bytes come after the last chunk of their level");
    SkipSpace();
    // Taken after the white space, so that setting back leaves Peek on the first character of the
    // value. A brace or quote gives an empty word here, and other values are read again by
    // LeafValue.
    size_t mark = at_;
    int markLine = line_;
    if (const ChunkForm* form = FindChunkForm(Word())) {
      ReadChunkForm(parent, id, *form, depth);
      return;
    }
    at_ = mark;
    line_ = markLine;
    if (Peek() == '{') {
      if (depth >= snv::MaxChunkDepth) Fail("containers nested too deep");
      Take();
      ChunkNode* child = parent.AddChild(id, true);
      ReadItems(*child, depth + 1);
      Expect('}');
      return;
    }
    std::string bytes = LeafValue();
    if (bytes.size() > snv::ChunkLengthMask) Fail("payload too large");
    ChunkNode* leaf = parent.AddChild(id);
    if (!leaf->SetData(bytes.data(), static_cast<uint32_t>(bytes.size())))
      Fail("payload of " + std::to_string(bytes.size()) + " bytes is too large for the engine");
  }

  void ReadHeader() {
    if (Word() != "header") Fail("the text starts with 'header {'");
    headerLine_ = line_;
    Expect('{');
    for (;;) {
      SkipSpace();
      // At the end of the text Peek gives '\0' and Word an empty string, so an unclosed header
      // fails as a missing field and does not loop forever.
      if (Peek() == '}') break;
      std::string key = Word();
      if (key == "magic") {
        std::string order = Word();
        if (order != "normal" && order != "reversed") Fail("magic is 'normal' or 'reversed'");
        header_.reversed = order == "reversed";
      } else if (key == "type" || key == "version") {
        std::string value = Quoted();
        if (value.size() > 4) Fail(key + " has at most four characters");
        (key == "type" ? header_.type : header_.version) = value;
      } else if (key == "time") {
        std::string value = Quoted();
        if (value.size() != 12) Fail("time has twelve characters YYYYMMDDhhmm");
        header_.time = value;
        timeGiven_ = true;
      } else {
        Fail(key.empty() ? "expected a header field" + Found() : "unknown header field '" + key + "'");
      }
    }
    Take();
  }

  const BuildInput& input_;
  const std::string& text_;
  size_t at_ = 0;
  int line_ = 1;
  int sourceLine_ = 1;
  int headerLine_ = 1;
  snv::ContainerHeader header_;
  bool timeGiven_ = false;
};

}  // namespace

std::vector<uint8_t> BuildFontText(const BuildInput& input) {
  // Checked before the text is read, so that a wrong argument is reported as such and not with a
  // line of the text.
  if (input.time) {
    snv::CreationTime parsed;
    if (!snv::ParseCreationTime(*input.time, parsed))
      throw BuildError("--time: '" + *input.time + "' is not twelve digits YYYYMMDDhhmm");
  }
  return Reader(input).Build();
}

}  // namespace snvfont
