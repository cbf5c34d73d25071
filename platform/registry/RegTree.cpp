/*
 * Holds one registry root in memory as a tree of keys and values, and reads and writes it as .reg
 * text. Parse joins continued lines and hands each to ParseKeyLine, which finds, creates or
 * removes a key and sets the current one, or to ParseValueLine, which changes a value in that key.
 * Write walks the tree back into text, with values in stored order and keys sorted. Lookups ignore
 * case through NamesEqual, while the tree keeps the spelling a name was created with. Value data
 * is kept as raw bytes, whatever the type.
 */
#include "platform/registry/RegTree.h"

#include <algorithm>
#include <cstdio>

#include "platform/registry/Registry.h"

namespace platform::registry {

namespace {

constexpr std::string_view kHeaderFour = "REGEDIT4";
constexpr std::string_view kHeaderFive = "Windows Registry Editor Version 5.00";
constexpr size_t kHexBytesPerLine = 24;

// ASCII letters and the Latin-1 capitals (UTF-8 C3 80..C3 9E but not the
// multiplication sign C3 97) fold to lower case; the folded text keeps its length.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The byte after a C3 lead.
char FoldLatin(char c) {
  // Capital and small letters lie 32 apart in this block: É is C3 89 and é is C3 A9.
  auto u = static_cast<unsigned char>(c);
  return u >= 0x80 && u <= 0x9E && u != 0x97 ? static_cast<char>(u + 32) : c;
}

// A C3 at the very end has no second byte and is treated as a plain character, so callers may read
// text[i + 1] after a true result.
bool IsLatinLead(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]) == 0xC3 && i + 1 < text.size();
}

std::string Fold(std::string_view name) {
  std::string folded(name);
  for (size_t i = 0; i < folded.size(); ++i) {
    if (IsLatinLead(folded, i)) {
      ++i;
      folded[i] = FoldLatin(folded[i]);
    } else {
      folded[i] = FoldAscii(folded[i]);
    }
  }
  return folded;
}

std::string_view TrimLeft(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// The carriage return is dropped at the end only, which lets Parse split at \n and still take
// files with \r\n line ends.
std::string_view Trim(std::string_view text) {
  text = TrimLeft(text);
  size_t end = text.find_last_not_of(" \t\r");
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string starting after its opening quote; rest is left after
// the closing quote. Only \\ and \" are escapes; another backslash stands
// for itself.
bool ReadQuoted(std::string_view& rest, std::string& out) {
  out.clear();
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '"') {
      rest.remove_prefix(i + 1);
      return true;
    }
    // The text a\\b\"c\d reads as a\b"c\d: the first two backslashes are escapes, the last one
    // stays.
    if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '\\' || rest[i + 1] == '"')) {
      out += rest[++i];
      continue;
    }
    out += c;
  }
  // The text ended before a closing quote; out then holds what was read so far and rest has not
  // moved.
  return false;
}

bool ReadHexBytes(std::string_view text, std::string& out) {
  out.clear();
  text = Trim(text);
  // No bytes at all is valid data, as in "name"=hex: with nothing after it.
  if (text.empty()) return true;
  size_t pos = 0;
  while (true) {
    // Without a further comma find gives npos, and substr then stops at the end of the text.
    std::string_view item = Trim(text.substr(pos, text.find(',', pos) - pos));
    // An empty item is refused too, so 01,,02 and a comma after the last byte both fail.
    if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0) return false;
    out += static_cast<char>(HexDigit(item[0]) * 16 + HexDigit(item[1]));
    size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) return true;
    pos = comma + 1;
  }
}

bool ReadNumber(std::string_view digits, uint32_t& value, size_t maxDigits) {
  // The callers pass 8 as the limit, which is what a 32-bit value can hold; more digits would
  // overflow it.
  if (digits.empty() || digits.size() > maxDigits) return false;
  value = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0) return false;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

// Reads the data after "name=": a string, dword:, hex: or hex(type):.
bool ReadData(std::string_view data, RegValue& value) {
  if (!data.empty() && data[0] == '"') {
    data.remove_prefix(1);
    value.type = kTypeString;
    // Only blanks may follow the closing quote; other text after it makes the line invalid.
    return ReadQuoted(data, value.bytes) && Trim(data).empty();
  }
  if (data.substr(0, 6) == "dword:") {
    uint32_t number = 0;
    if (!ReadNumber(Trim(data.substr(6)), number, 8)) return false;
    value.type = kTypeDword;
    value.bytes = DwordBytes(number);
    return true;
  }
  if (data.substr(0, 4) == "hex:") {
    value.type = kTypeBinary;
    return ReadHexBytes(data.substr(4), value.bytes);
  }
  if (data.substr(0, 4) == "hex(") {
    size_t close = data.find("):");
    // In hex(7):61,00 the closing mark is at position 5, so the type is the one digit from
    // position 4, read as a hex number.
    if (close == std::string_view::npos || !ReadNumber(data.substr(4, close - 4), value.type, 8)) return false;
    if (!ReadHexBytes(data.substr(close + 2), value.bytes)) return false;
    // Quoted strings are stored without a terminating zero, so a string given in hex loses one as
    // well. Other types keep their zeros as data.
    if (value.type == kTypeString && !value.bytes.empty() && value.bytes.back() == '\0') value.bytes.pop_back();
    return true;
  }
  return false;
}

// A control character such as a line feed would break the line-based format, so a string holding
// one is written in hex instead. Tabs may stay.
bool Quotable(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7F;
  });
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // This mirrors ReadQuoted: the two characters it takes as escapes are the two escaped here.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

void AppendHex(std::string& out, std::string_view bytes, size_t lineStart) {
  char item[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(item, sizeof item, "%02x", static_cast<unsigned char>(bytes[i]));
    out += item;
    if (i + 1 == bytes.size()) break;
    out += ',';
    // The line breaks after every 24th byte, behind its comma. Exactly 24 bytes stay on one line,
    // because the loop has already ended at the last byte.
    if ((i + 1) % kHexBytesPerLine == 0 && out.size() > lineStart) out += "\\\n  ";
  }
}

void AppendValue(std::string& out, const RegValue& value) {
  size_t lineStart = out.size();
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, value.name);
  }
  out += '=';
  // The readable forms are used only where they lose nothing. A dword whose data is not 4 bytes
  // long, or a string that cannot be quoted, falls through to hex with its type.
  if (value.type == kTypeString && Quotable(value.bytes)) {
    AppendQuoted(out, value.bytes);
  } else if (uint32_t number = 0; value.type == kTypeDword && DwordFromBytes(value.bytes, number)) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", number);
    out += text;
  } else {
    if (value.type == kTypeBinary) {
      out += "hex:";
    } else {
      char text[24];
      std::snprintf(text, sizeof text, "hex(%x):", value.type);
      out += text;
    }
    // A string in hex carries its terminating zero, which reading drops again.
    AppendHex(out, value.type == kTypeString ? value.bytes + '\0' : value.bytes, lineStart);
  }
  out += '\n';
}

void AppendNode(std::string& out, const RegNode& node, const std::string& path, bool isRoot) {
  // A key without values still gets its section, or it would be lost on reading back. The root is
  // written only when it has values of its own.
  if (!isRoot || !node.values.empty()) {
    out += '[' + path + "]\n";
    for (const RegValue& value : node.values) AppendValue(out, value);
    out += '\n';
  }
  for (const RegNode* child : node.SortedChildren()) AppendNode(out, *child, path + '\\' + child->name, false);
}

}  // namespace

// Walks both names as Fold does, without copying them: lookups run often.
bool NamesEqual(std::string_view a, std::string_view b) {
  // Folding never changes a length, so names of different lengths cannot be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    } else if (IsLatinLead(a, i)) {
      // Both names have the same C3 here, so the bytes after it are compared as Latin-1 letters
      // and the pair is passed in one go.
      ++i;
      if (FoldLatin(a[i]) != FoldLatin(b[i])) return false;
    }
  }
  return true;
}

// Names sort by their folded bytes, without regard to language; since letters fold to lower case,
// an underscore (5F) comes before a (61).
bool NameLess(std::string_view a, std::string_view b) { return Fold(a) < Fold(b); }

std::string DwordBytes(uint32_t value) {
  std::string bytes;
  // The low byte comes first on any machine: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

bool DwordFromBytes(std::string_view bytes, uint32_t& value) {
  if (bytes.size() != 4) return false;
  value = 0;
  // Starts from the last byte, the highest one, and so undoes DwordBytes.
  for (size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return true;
}

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> levels;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('\\', pos);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > pos) levels.emplace_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return levels;
}

// The child may be changed even through a const node, because the node owns it through a pointer;
// Find relies on this.
RegNode* RegNode::FindChild(std::string_view childName) const {
  for (const auto& child : children) {
    if (NamesEqual(child->name, childName)) return child.get();
  }
  return nullptr;
}

RegNode& RegNode::ChildOrCreate(std::string_view childName) {
  if (RegNode* found = FindChild(childName)) return *found;
  // Each child is allocated on its own, so pointers to other nodes stay valid when the list grows.
  // Parse depends on this for its current key.
  children.push_back(std::make_unique<RegNode>());
  children.back()->name = std::string(childName);
  return *children.back();
}

// The result points into the stored values, so it should not be kept across SetValue or
// RemoveValue.
const RegValue* RegNode::FindValue(std::string_view valueName) const {
  for (const RegValue& value : values) {
    if (NamesEqual(value.name, valueName)) return &value;
  }
  return nullptr;
}

void RegNode::SetValue(std::string_view valueName, uint32_t type, std::string_view bytes) {
  for (RegValue& value : values) {
    if (!NamesEqual(value.name, valueName)) continue;
    // Only type and data are replaced; the value keeps its place in the list and the spelling of
    // its name.
    value.type = type;
    value.bytes = std::string(bytes);
    return;
  }
  values.push_back(RegValue{std::string(valueName), type, std::string(bytes)});
}

bool RegNode::RemoveValue(std::string_view valueName) {
  auto found =
      std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return NamesEqual(v.name, valueName); });
  if (found == values.end()) return false;
  values.erase(found);
  return true;
}

bool RegNode::RemoveChild(std::string_view childName) {
  auto found = std::find_if(children.begin(), children.end(),
                            [&](const std::unique_ptr<RegNode>& c) { return NamesEqual(c->name, childName); });
  if (found == children.end()) return false;
  // The child takes its whole subtree with it, and pointers to nodes in that subtree become
  // invalid.
  children.erase(found);
  return true;
}

std::vector<const RegNode*> RegNode::SortedChildren() const {
  std::vector<const RegNode*> sorted;
  // Pointers are sorted instead of the children themselves, which leaves the stored order alone.
  for (const auto& child : children) sorted.push_back(child.get());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const RegNode* a, const RegNode* b) { return NameLess(a->name, b->name); });
  return sorted;
}

RegTree::RegTree(std::string rootName) : rootName_(std::move(rootName)) { root_.name = rootName_; }

// The levels start below the root, whose name is not among them; an empty list gives the root
// itself.
RegNode* RegTree::Find(const std::vector<std::string>& levels) const {
  const RegNode* node = &root_;
  for (const std::string& level : levels) {
    node = node->FindChild(level);
    if (node == nullptr) return nullptr;
  }
  return const_cast<RegNode*>(node);
}

RegNode& RegTree::FindOrCreate(const std::vector<std::string>& levels) {
  RegNode* node = &root_;
  for (const std::string& level : levels) node = &node->ChildOrCreate(level);
  return *node;
}

bool RegTree::Remove(const std::vector<std::string>& levels) {
  // The root cannot be removed, since it has no parent to take it from.
  if (levels.empty()) return false;
  std::vector<std::string> parentLevels(levels.begin(), levels.end() - 1);
  RegNode* parent = Find(parentLevels);
  return parent != nullptr && parent->RemoveChild(levels.back());
}

bool RegTree::ParseKeyLine(std::string_view line, RegNode*& current, std::string& problem) {
  if (line.back() != ']') {
    problem = "a key line without its closing bracket";
    return false;
  }
  // The line starts with '[' and ends with ']', so it has at least two characters and the length
  // cannot wrap below zero.
  std::string_view path = line.substr(1, line.size() - 2);
  bool remove = !path.empty() && path[0] == '-';
  if (remove) path.remove_prefix(1);
  std::vector<std::string> levels = SplitPath(path);
  if (levels.empty() || !NamesEqual(levels[0], rootName_)) {
    problem = "a key outside " + rootName_;
    return false;
  }
  // From here the levels count from the root. A section naming just the root leaves none, and its
  // values go into the root node.
  levels.erase(levels.begin());
  if (remove) {
    // The result is ignored: deleting a key that is not there is no error.
    Remove(levels);
    // The removed subtree may have held the current key. Null together with success also tells
    // Parse to skip the values that follow.
    current = nullptr;
    return true;
  }
  current = &FindOrCreate(levels);
  return true;
}

bool RegTree::ParseValueLine(std::string_view line, RegNode& current, std::string& problem) {
  RegValue value;
  std::string_view rest = line;
  // The caller has checked that the line starts with @ or a quote. @ is the key's default value,
  // kept under an empty name.
  if (rest[0] == '@') {
    rest.remove_prefix(1);
  } else {
    rest.remove_prefix(1);
    if (!ReadQuoted(rest, value.name)) {
      problem = "a value name without its closing quote";
      return false;
    }
  }
  rest = TrimLeft(rest);
  if (rest.empty() || rest[0] != '=') {
    problem = "a value without '='";
    return false;
  }
  rest = Trim(rest.substr(1));
  // An unquoted - deletes the value, present or not; "name"="-" stores a dash.
  if (rest == "-") {
    current.RemoveValue(value.name);
    return true;
  }
  if (!ReadData(rest, value)) {
    problem = "value data that is not a string, dword: or hex:";
    return false;
  }
  // Reached only when the data was read in full, so a bad line leaves an existing value as it was.
  current.SetValue(value.name, value.type, value.bytes);
  return true;
}

bool RegTree::Parse(std::string_view text, std::string& problem) {
  // The old content goes before the first line is read. When parsing fails, the tree keeps what
  // the lines before the bad one have built.
  root_.children.clear();
  root_.values.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool headerSeen = false;
  RegNode* current = nullptr;
  bool skipping = false;  // inside a deleted key's section
  size_t lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(Trim(text.substr(pos, end - pos)));
    pos = end + 1;
    size_t firstLine = ++lineNumber;
    // Hex data continues on the next line after a trailing backslash.
    while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos && pos < text.size()) {
      line.pop_back();
      end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      line += Trim(text.substr(pos, end - pos));
      pos = end + 1;
      ++lineNumber;
    }
    // Blank and comment lines are passed over even before the header, and a text holding nothing
    // else parses as an empty tree.
    if (line.empty() || line[0] == ';') continue;
    problem.clear();
    if (!headerSeen) {
      if (line != kHeaderFour && line != kHeaderFive) {
        problem = "line " + std::to_string(firstLine) + ": no \"REGEDIT4\" header";
        return false;
      }
      // Remembered so that Write gives the same header back.
      versionFive_ = line == kHeaderFive;
      headerSeen = true;
      continue;
    }
    bool ok = true;
    if (line[0] == '[') {
      ok = ParseKeyLine(line, current, problem);
      skipping = ok && current == nullptr;
    } else if (line[0] == '"' || line[0] == '@') {
      // With no current key, values are an error before the first section, but inside a deleted
      // key's section they are passed over unread.
      if (current == nullptr && !skipping) {
        ok = false;
        problem = "a value before any key";
      } else if (current != nullptr) {
        ok = ParseValueLine(line, *current, problem);
      }
    } else {
      ok = false;
      problem = "a line that is neither a key nor a value";
    }
    if (!ok) {
      problem = "line " + std::to_string(firstLine) + ": " + problem;
      return false;
    }
  }
  return true;
}

std::string RegTree::Write() const {
  std::string out(versionFive_ ? kHeaderFive : kHeaderFour);
  out += "\n\n";
  AppendNode(out, root_, rootName_, true);
  return out;
}

}  // namespace platform::registry

namespace platform::registry {

// Gives the spelling that key lines in .reg text use for the root.
const char* RootName(Root root) {
  switch (root) {
    case Root::CurrentUser:
      return "HKEY_CURRENT_USER";
    case Root::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case Root::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
  }
  return "HKEY_CURRENT_USER";
}

}  // namespace platform::registry
