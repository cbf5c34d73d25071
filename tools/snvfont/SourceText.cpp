/*
 * Gives the source compilers their common tools: splitting a text into lines and words, reading
 * integers strictly, and moving a model's data between its own Store and Load and a plain list of
 * leaves. The text helpers mostly return views into their argument, so that text must outlive the
 * results.
 */
#include "tools/snvfont/SourceText.h"

#include <cctype>
#include <limits>

namespace snvfont {

// A line end closes a line and starts none: "a" with one line end is one line, with two it is two,
// the second empty.
std::vector<std::string_view> SourceLines(const std::string& source) {
  std::vector<std::string_view> lines;
  std::string_view rest(source);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> SplitBlanks(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The loop runs one step past the end so that the last part is closed like the others.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != separator) continue;
    if (i > start) parts.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

// "-0x10" gives -16, while "0x" alone is refused: it is too short for the prefix and 'x' is no
// decimal digit.
std::optional<int64_t> ParseInteger(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    // Tested before multiplying, so value never overflows. The limit applies to the magnitude, so
    // the lowest 64-bit value, -9223372036854775808, is refused too.
    if (value > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - digit) / base) return std::nullopt;
    value = value * base + static_cast<uint64_t>(digit);
  }
  const auto signedValue = static_cast<int64_t>(value);
  return negative ? -signedValue : signedValue;
}

bool LooksNumeric(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
}

std::vector<LeafBytes> StoredLeaves(snv::CMSegObject& model) {
  snv::ChunkNode chunk(snv::BlankChunkId, true);
  if (model.Store(chunk) == 0) throw CompileError(0, "the model cannot be stored");
  std::vector<LeafBytes> leaves;
  for (size_t i = 0; i < chunk.ChildCount(); ++i) {
    const snv::ChunkNode& child = *chunk.Child(i);
    const uint8_t* bytes = child.Data().Data();
    // A child without data has a null pointer; the length then counts as 0 and the leaf is empty.
    leaves.push_back({child.Id(), std::vector<uint8_t>(bytes, bytes + (bytes != nullptr ? child.Data().Length() : 0))});
  }
  return leaves;
}

bool LoadFromLeaves(snv::CMSegObject& model, const std::vector<LeafBytes>& leaves) {
  snv::ChunkNode chunk(snv::BlankChunkId, true);
  for (const LeafBytes& leaf : leaves) {
    snv::ChunkNode* child = chunk.AddChild(leaf.id);
    if (!child->SetData(leaf.bytes.data(), static_cast<uint32_t>(leaf.bytes.size()))) return false;
  }
  return model.Load(chunk) != 0;
}

}  // namespace snvfont
