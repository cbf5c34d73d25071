#include "tools/snvfont/DurationSource.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/framework/Phonemes.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/SegmentRecord.h"
#include "tools/snvfont/SourceText.h"

namespace snvfont {

namespace {

using snv::CMSegDuration;
using snv::DurationNode;
using snv::DurationPhone;
namespace node = snv::duration_node;

constexpr uint32_t One = 0x10000;  // 16.16
// One step is a sixteenth, 0.0625, so each multiple of it ends within four decimals.
constexpr uint32_t FactorDecimalStep = 4096;  // factors in these steps have at most four decimals
// Thirteen bits, 8191: the comparison occupies the three bits above it in a node's test word.
constexpr int MaxConstant = 0x1FFF;
// Deeper trees are written flat: reading nests no further than this.
constexpr int MaxNesting = 256;
// The index is the kind stored in a node. A null entry has no spelling, so a node of that kind
// cannot be written as a question.
constexpr const char* OperatorTexts[] = {nullptr, "==", "!=", "<=", nullptr, ">", ">="};
constexpr snv::FeatureField PhoneField{0, 0, 8};
// Byte 2, shift 2, width 1: 2 * 8 + 2 = 18.
constexpr snv::FeatureField VowelField{2, 2, 1};  // bit 18 of the class flags

std::string Hex(uint32_t value, int digits = 1) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// ---- Phones --------------------------------------------------------------

// A phone by its SAMPA spelling when that reads back as a token, else 0xNN.
std::string PhoneName(int code) {
  const char* sampa = snv::SampaOf(static_cast<uint8_t>(code));
  // A leading "#" would be read as a comment and a blank would split the name, so such spellings
  // are replaced by the code, for example 0x05.
  const bool usable = sampa[0] != '\0' && sampa[0] != '#' && std::strpbrk(sampa, " \t") == nullptr;
  return usable ? std::string(sampa) : Hex(static_cast<uint32_t>(code), 2);
}

std::optional<int> PhoneCode(std::string_view name) {
  // A longer name starting with "0x" is taken as a number and is not looked up among the
  // spellings.
  if (name.size() > 2 && name.substr(0, 2) == "0x") {
    std::optional<int64_t> code = ParseInteger(name);
    if (code && *code >= 0 && *code <= 0xFF) return static_cast<int>(*code);
    return std::nullopt;
  }
  for (int code = 0; code < CMSegDuration::PhoneCount; ++code)
    if (name == snv::SampaOf(static_cast<uint8_t>(code))) return code;
  return std::nullopt;
}

std::string FlagsText(uint32_t flags) {
  // The vowel bit is taken out and written as a word: that bit plus 3 gives "vowel|0x00000003",
  // which ParseFlags joins again with OR.
  const uint32_t rest = flags & ~CMSegDuration::VowelFlag;
  if ((flags & CMSegDuration::VowelFlag) == 0) return Hex(rest, 8);
  return rest == 0 ? "vowel" : "vowel|" + Hex(rest, 8);
}

// 1.5 for 0x18000; hexadecimal when four decimals do not say it exactly.
std::string FactorText(uint32_t factor) {
  if (factor % FactorDecimalStep != 0) return Hex(factor, 5);
  std::string text = std::to_string(factor >> 16);
  // The padding to four digits keeps leading zeros: 0x11000 has the fraction 4096 * 10000 / 65536
  // = 625, written "0625", so the text is 1.0625. The product stays below 2^32.
  uint32_t tenThousandths = (factor & 0xFFFF) * 10000 / 0x10000;
  if (tenThousandths == 0) return text;
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, "%04u", tenThousandths);
  std::string digits(fraction);
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

uint32_t Unsigned32(std::string_view text, int line, const char* what) {
  // Parsed in 64 bits, so that negative and too large numbers are still visible to the range
  // check.
  std::optional<int64_t> n = ParseInteger(text);
  if (!n || *n < 0 || *n > UINT32_MAX) throw CompileError(line, std::string("not ") + what + ": '" + std::string(text) + "'");
  return static_cast<uint32_t>(*n);
}

uint32_t ParseFlags(std::string_view text, int line) {
  uint32_t flags = 0;
  for (std::string_view part : SplitBlanks(text, '|'))
    flags |= part == "vowel" ? CMSegDuration::VowelFlag : Unsigned32(part, line, "class flags");
  return flags;
}

// "1.5", "2", or the 16.16 value itself in hexadecimal.
uint32_t ParseFactor(std::string_view text, int line) {
  if (text.substr(0, 2) == "0x") return Unsigned32(text, line, "a factor");
  const size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  std::optional<int64_t> units = ParseInteger(whole);
  // The sign is tested on the text because "-0.5" has the whole part 0, which would pass the range
  // check. Eight decimals at most keep the numerator times 65536 within 64 bits.
  bool ok = units && *units >= 0 && *units <= 0xFFFF && !whole.empty() && whole[0] != '-' && fraction.size() <= 8;
  uint64_t numerator = 0, denominator = 1;
  for (char c : fraction) {
    ok = ok && c >= '0' && c <= '9';
    numerator = numerator * 10 + static_cast<uint64_t>(c - '0');
    denominator *= 10;
  }
  // A number needs digits on both sides of the point, so "1." and ".5" are both refused.
  if (!ok || (point != std::string_view::npos && fraction.empty()))
    throw CompileError(line, "not a factor such as 1.5 or 0x18000: '" + std::string(text) + "'");
  // Rounds to the nearest unit: "1.3" gives 65536 + (3 * 65536 + 5) / 10 = 65536 + 19661 =
  // 0x14CCD.
  const uint64_t value = static_cast<uint64_t>(*units) * One + (numerator * One + denominator / 2) / denominator;
  // Rounding can carry past the top: "65535.99999999" comes to 2^32 and is refused here.
  if (value > UINT32_MAX) throw CompileError(line, "factor too large: '" + std::string(text) + "'");
  return static_cast<uint32_t>(value);
}

// ---- Questions -------------------------------------------------------------

struct Question {
  bool fromSegment;
  int offset;
  snv::FeatureField field;
};

// Named features belong to segment questions, and a phone question knows just "vowel". Whatever
// has no name is written as bits(BYTE,SHIFT,WIDTH), which ParseFeature reads for both sources.
std::string FieldText(const Question& q) {
  if (q.fromSegment) {
    if (q.field.byte == PhoneField.byte && q.field.shift == PhoneField.shift && q.field.width == PhoneField.width)
      return "phone";
    for (const snv::NamedFeature& f : snv::NamedFeatures())
      if (f.field.byte == q.field.byte && f.field.shift == q.field.shift && f.field.width == q.field.width)
        return f.name;
  } else if (q.field.byte == VowelField.byte && q.field.shift == VowelField.shift &&
             q.field.width == VowelField.width) {
    return "vowel";
  }
  return "bits(" + std::to_string(q.field.byte) + "," + std::to_string(q.field.shift) + "," +
         std::to_string(q.field.width) + ")";
}

// ParseFeature makes the same test when reading. The two must agree, since they decide whether a
// constant is a phone name or a number.
bool IsPhoneField(const Question& q) {
  return q.fromSegment && q.field.byte == 0 && q.field.shift == 0 && q.field.width == 8;
}

std::string QuestionText(const DurationNode& n) {
  const Question q{node::FromSegment(n), node::PhoneOffset(n),
                   {static_cast<uint8_t>(node::Byte(n)), static_cast<uint8_t>(node::Shift(n)),
                    static_cast<uint8_t>(node::Width(n))}};
  // std::to_string gives no plus sign, so it is added for positive offsets: +1, 0, -2.
  std::string offset = q.offset > 0 ? "+" + std::to_string(q.offset) : std::to_string(q.offset);
  const int constant = node::Constant(n);
  std::string value = IsPhoneField(q) && constant <= 0xFF ? PhoneName(constant) : std::to_string(constant);
  // Hexadecimal because the reader takes any other constant of a phone field for a spelling: 300
  // is written 0x12C.
  if (IsPhoneField(q) && constant > 0xFF) value = Hex(static_cast<uint32_t>(constant));
  return std::string(q.fromSegment ? "seg(" : "phone(") + offset + ")." + FieldText(q) + " " +
         OperatorTexts[node::Kind(n)] + " " + value;
}

// "2,6,2" of bits(2,6,2): byte, shift and width.
snv::FeatureField ParseBits(std::string_view text, int line) {
  std::vector<std::string_view> parts = SplitBlanks(text, ',');
  // The value -1 stands for a missing or unreadable part and fails the range checks below.
  int64_t values[3] = {-1, -1, -1};
  for (size_t i = 0; i < parts.size() && i < 3; ++i) values[i] = ParseInteger(parts[i]).value_or(-1);
  if (parts.size() != 3 || values[0] < 0 || values[0] > 31 || values[1] < 0 || values[1] > 7 || values[2] < 1 ||
      values[2] > 8)
    throw CompileError(line, "bits(BYTE,SHIFT,WIDTH) takes a byte 0-31, a shift 0-7 and a width 1-8");
  return snv::FeatureField{static_cast<uint8_t>(values[0]), static_cast<uint8_t>(values[1]),
                           static_cast<uint8_t>(values[2])};
}

// `flags` of a question: "seg(+1).syl:stress", "phone(0).bits(2,2,1)".
uint16_t ParseFeature(const std::string_view whole, int line, bool& phoneField) {
  // Always throws. The return type is there so that callers can write it as a return statement.
  auto fail = [&]() -> uint16_t {
    throw CompileError(line, "not a feature such as seg(0).syl:stress: '" + std::string(whole) + "'");
  };
  const bool fromSegment = whole.substr(0, 4) == "seg(";
  if (!fromSegment && whole.substr(0, 6) != "phone(") return fail();
  std::string_view text = whole.substr(fromSegment ? 4 : 6);
  const size_t close = text.find(").");
  if (close == std::string_view::npos) return fail();
  std::string_view offsetText = text.substr(0, close);
  if (!offsetText.empty() && offsetText[0] == '+') offsetText.remove_prefix(1);
  std::optional<int64_t> offset = ParseInteger(offsetText);
  if (!offset || *offset < -4 || *offset > 3)
    throw CompileError(line, "a phone offset is -4 to 3: '" + std::string(whole) + "'");
  std::string_view name = text.substr(close + 2);
  std::optional<snv::FeatureField> field;
  if (fromSegment && name == "phone") field = PhoneField;
  if (!fromSegment && name == "vowel") field = VowelField;
  for (const snv::NamedFeature& f : snv::NamedFeatures())
    if (fromSegment && name == f.name) field = f.field;
  // Cuts off "bits(" and the closing bracket: of the 11 characters in "bits(2,6,2)" the middle
  // five remain.
  if (!field && name.substr(0, 5) == "bits(" && name.back() == ')') field = ParseBits(name.substr(5, name.size() - 6), line);
  if (!field) return fail();
  phoneField = fromSegment && field->byte == 0 && field->shift == 0 && field->width == 8;
  // Width minus 1 is in bits 0-2, the shift in 3-5, the byte in 6-10 and the offset as three bits
  // in 11-13. "phone(-1).bits(2,6,2)" gives 7 << 11 | 2 << 6 | 6 << 3 | 1 = 0x38B1.
  return static_cast<uint16_t>((fromSegment ? node::SourceSegment : 0) | (static_cast<int>(*offset) & 7) << 11 |
                               field->byte << 6 | field->shift << 3 | (field->width - 1));
}

// ---- Nodes -------------------------------------------------------------------

constexpr DurationNode LeafNode(int value) {
  // Adding 4096 wraps negative values into twelve bits, so -1 becomes 4095, and sets bit 12 for
  // values above 2047, so 2048 becomes 6144. Without that bit 2048 would be stored just like
  // -2048.
  const int raw = value < 0 || value > 2047 ? value + 4096 : value;
  return DurationNode{0, static_cast<uint16_t>(node::KindLeaf << 13 | raw), node::NoChild, node::NoChild};
}

// A leaf as `leaf V` writes it, and a question as `if` writes it.
bool IsPlainLeaf(const DurationNode& n) {
  // Compares with the node that reading the text would build, so a leaf with other flags, children
  // or bits is not plain and keeps its exact form as raw.
  return node::Kind(n) == node::KindLeaf && LeafNode(node::LeafValue(n)) == n;
}
bool IsPlainQuestion(const DurationNode& n) {
  const int kind = node::Kind(n);
  // Bit 15 has no place in the written question, so a node that has it set must go out as raw.
  return kind != node::KindLeaf && OperatorTexts[kind] != nullptr && (n.flags & 0x8000) == 0;
}

// All four words as they are, so that a node without a spelling survives the way to text and back.
std::string RawText(const DurationNode& n) {
  return "raw " + Hex(n.flags, 4) + " " + Hex(n.test, 4) + " " + Hex(n.yes, 4) + " " + Hex(n.no, 4);
}

std::string ReferenceText(uint16_t child) { return child == node::NoChild ? "none" : "@" + std::to_string(child); }

// Whether the nodes are one tree numbered in pre-order (a node, its yes
// subtree, its no subtree), every node plain and not too deep: the nested form.
bool IsPreorderTree(const std::vector<DurationNode>& nodes) {
  struct Pending {
    uint16_t at;
    int depth;
  };
  std::vector<Pending> pending{{0, 1}};
  size_t next = 0;
  while (!pending.empty()) {
    const Pending p = pending.back();
    pending.pop_back();
    // Nodes must come up in the order 0, 1, 2 and so on. A shared child or a loop comes up a
    // second time with a number already passed and fails here, and an index beyond the list is
    // caught before it is used.
    if (p.at != next || next >= nodes.size()) return false;
    ++next;
    const DurationNode& n = nodes[p.at];
    if (IsPlainLeaf(n)) continue;
    // The root has depth 1, so 256 nested questions pass, which is the limit TreeReader applies as
    // well.
    if (!IsPlainQuestion(n) || p.depth > MaxNesting) return false;
    // The no child is pushed first so that the yes child is popped first. Children 1 and 2 pass
    // for yes and no; swapped, 2 comes up while 1 is expected.
    if (n.no != node::NoChild) pending.push_back({n.no, p.depth + 1});
    if (n.yes != node::NoChild) pending.push_back({n.yes, p.depth + 1});
  }
  // Nodes that cannot be reached from the root leave the count short. They would be lost in the
  // nested form, so the flat one is needed.
  return next == nodes.size();
}

// Expects a tree that IsPreorderTree accepted, since raw nodes have no nested form. It keeps its
// own stack of steps, where "else" and a missing child are entries like the nodes.
void WriteNested(const std::vector<DurationNode>& nodes, std::string& out) {
  struct Step {
    int kind;  // 0 a node, 1 "else", 2 "none"
    uint16_t at;
    int depth;
  };
  std::vector<Step> pending{{0, 0, 0}};
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    const std::string indent(static_cast<size_t>(step.depth) * 2, ' ');
    if (step.kind == 1) {
      out += indent + "else\n";
      continue;
    }
    if (step.kind == 2) {
      out += indent + "none\n";
      continue;
    }
    const DurationNode& n = nodes[step.at];
    if (node::Kind(n) == node::KindLeaf) {
      out += indent + "leaf " + std::to_string(node::LeafValue(n)) + "\n";
      continue;
    }
    out += indent + "if " + QuestionText(n) + "\n";
    auto child = [&](uint16_t c) { return c == node::NoChild ? Step{2, 0, step.depth + 1} : Step{0, c, step.depth + 1}; };
    // Pushed in reverse of the printed order: the yes child comes out first, then "else" at the
    // indent of its "if", then the no child.
    pending.push_back(child(n.no));
    pending.push_back(Step{1, 0, step.depth});
    pending.push_back(child(n.yes));
  }
}

// Children are written as references, never inline, so each line makes exactly one node and the
// reader gives it the same index again.
void WriteFlat(const std::vector<DurationNode>& nodes, std::string& out) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    const DurationNode& n = nodes[i];
    std::string line = IsPlainLeaf(n)       ? "leaf " + std::to_string(node::LeafValue(n))
                       : IsPlainQuestion(n) ? "if " + QuestionText(n) + " " + ReferenceText(n.yes) + " else " +
                                                  ReferenceText(n.no)
                                            : RawText(n);
    // The index is a comment for people following references; the reader drops it.
    out += line + "  # " + std::to_string(i) + "\n";
  }
}

// ---- Reading the tree ----------------------------------------------------------

struct Token {
  std::string_view text;
  int line;
};

// Recursive reader over the tokens, where line breaks no longer matter. Nodes are stored in one
// list, and a node's index is its position there, which is what "@" references count.
class TreeReader {
 public:
  explicit TreeReader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  // Further nodes may follow the first at the top level, as the flat form needs. They hang
  // together through references alone.
  std::vector<DurationNode> Read() {
    while (at_ < tokens_.size()) Node();
    if (nodes_.empty()) throw CompileError(LastLine(), "the tree has no node");
    return nodes_;
  }

 private:
  int LastLine() const { return tokens_.empty() ? 0 : tokens_.back().line; }

  Token Take(const char* what) {
    if (at_ >= tokens_.size()) throw CompileError(LastLine(), std::string("the tree ends where ") + what + " should be");
    return tokens_[at_++];
  }

  uint16_t Number16(const char* what) {
    Token t = Take(what);
    std::optional<int64_t> n = ParseInteger(t.text);
    if (!n || *n < 0 || *n > 0xFFFF) throw CompileError(t.line, std::string("not ") + what + ": '" + std::string(t.text) + "'");
    return static_cast<uint16_t>(*n);
  }

  // Reads one node with its inline subtrees; its index is the next free one.
  uint16_t Node() {
    Token t = Take("a node");
    // The last index given out is 0xFFFE, the same limit that Child sets for references.
    if (nodes_.size() >= 0xFFFF) throw CompileError(t.line, "more than 65535 nodes");
    const auto index = static_cast<uint16_t>(nodes_.size());
    // The place is taken before the children are read, so a question has a lower number than its
    // subtrees. This gives the pre-order that IsPreorderTree looks for.
    nodes_.emplace_back();
    if (t.text == "leaf") {
      Token v = Take("a leaf value");
      std::optional<int64_t> value = ParseInteger(v.text);
      if (!value || *value < -2048 || *value > 4095)
        throw CompileError(v.line, "a leaf value is -2048 to 4095: '" + std::string(v.text) + "'");
      nodes_[index] = LeafNode(static_cast<int>(*value));
    } else if (t.text == "raw") {
      DurationNode n;
      n.flags = Number16("flags");
      n.test = Number16("a test");
      n.yes = Number16("a yes child");
      n.no = Number16("a no child");
      nodes_[index] = n;
    } else if (t.text == "if") {
      if (++depth_ > MaxNesting)
        throw CompileError(t.line, "questions nested more than " + std::to_string(MaxNesting) + " deep: use @ references");
      nodes_[index] = Question();
      // The children append to nodes_ and may move it in memory, so their indices are held in
      // locals and stored through the index afterwards.
      const uint16_t yes = Child();
      Token e = Take("'else'");
      if (e.text != "else") throw CompileError(e.line, "expected 'else' but found '" + std::string(e.text) + "'");
      const uint16_t no = Child();
      // Counts open questions, not all of them: a finished one no longer adds to the depth of its
      // neighbours.
      --depth_;
      nodes_[index].yes = yes;
      nodes_[index].no = no;
    } else {
      throw CompileError(t.line, "expected 'if', 'leaf' or 'raw' but found '" + std::string(t.text) + "'");
    }
    return index;
  }

  // Gives the index for a yes or no branch: "none" and "@N" take one token and add no node,
  // anything else is read in place as a subtree.
  uint16_t Child() {
    if (at_ < tokens_.size() && tokens_[at_].text == "none") {
      ++at_;
      return node::NoChild;
    }
    if (at_ < tokens_.size() && tokens_[at_].text.substr(0, 1) == "@") {
      Token t = Take("a reference");
      std::optional<int64_t> n = ParseInteger(t.text.substr(1));
      if (!n || *n < 0 || *n >= 0xFFFF) throw CompileError(t.line, "not a node reference: '" + std::string(t.text) + "'");
      // May point forward to a node not read yet, so whether it exists is left to SetTree once the
      // list is complete.
      return static_cast<uint16_t>(*n);
    }
    return Node();
  }

  // Fills in flags and test; Node adds the two children afterwards.
  DurationNode Question() {
    Token feature = Take("a feature");
    bool phoneField = false;
    DurationNode n;
    n.flags = ParseFeature(feature.text, feature.line, phoneField);
    Token op = Take("a comparison");
    int kind = 0;
    for (int k = 1; k < 7; ++k)
      if (OperatorTexts[k] != nullptr && op.text == OperatorTexts[k]) kind = k;
    if (kind == 0) throw CompileError(op.line, "not a comparison (== != <= > >=): '" + std::string(op.text) + "'");
    Token value = Take("a constant");
    std::optional<int64_t> constant;
    // For a phone field a plain token is a spelling, even if it consists of digits. A number has
    // to be written with 0x.
    if (phoneField && value.text.substr(0, 2) != "0x") {
      std::optional<int> code = PhoneCode(value.text);
      if (!code) throw CompileError(value.line, "unknown phone '" + std::string(value.text) + "'");
      constant = *code;
    } else {
      constant = ParseInteger(value.text);
    }
    if (!constant || *constant < 0 || *constant > MaxConstant)
      throw CompileError(value.line, "a constant is 0 to 8191: '" + std::string(value.text) + "'");
    // For "== 5" this is 1 << 13 | 5 = 0x2005.
    n.test = static_cast<uint16_t>(kind << 13 | static_cast<int>(*constant));
    return n;
  }

  std::vector<Token> tokens_;
  size_t at_ = 0;
  int depth_ = 0;
  std::vector<DurationNode> nodes_;
};

// ---- The whole source ----------------------------------------------------------

// A comment starts at a "#" that begins a token.
std::string_view WithoutComment(std::string_view line) {
  // A "#" inside a token stays, so a phone spelling may contain one as long as it does not begin
  // with it.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  return line;
}

struct DurationSource {
  DurationPhone phones[CMSegDuration::PhoneCount];
  // Catches duplicates by code, so a phone given once by spelling and once as 0xNN counts as given
  // twice.
  bool listed[CMSegDuration::PhoneCount] = {};
  bool withoutFactors = false;
  std::vector<DurationNode> tree;
};

void PhoneLine(DurationSource& source, const std::vector<std::string_view>& parts, int line) {
  if (parts.size() != 5 && parts.size() != 7)
    throw CompileError(line, "a phone is 'phone NAME FLAGS BASE SPREAD [FACTOR1 FACTOR2]'");
  std::optional<int> code = PhoneCode(parts[1]);
  if (!code) throw CompileError(line, "unknown phone '" + std::string(parts[1]) + "' (SAMPA, or 0xNN)");
  if (source.listed[*code]) throw CompileError(line, "phone '" + std::string(parts[1]) + "' is given twice");
  source.listed[*code] = true;
  DurationPhone& p = source.phones[*code];
  p.classFlags = ParseFlags(parts[2], line);
  p.base = Unsigned32(parts[3], line, "a base duration");
  p.spread = Unsigned32(parts[4], line, "a spread");
  // Without the two columns the factors keep their default, which the "no factors" check expects
  // to be 1.
  if (parts.size() == 7) {
    p.factor1 = ParseFactor(parts[5], line);
    p.factor2 = ParseFactor(parts[6], line);
  }
}

DurationSource ParseDurationSource(const std::string& text) {
  DurationSource source;
  std::vector<Token> tokens;
  bool inTree = false;
  int number = 0;
  for (std::string_view line : SourceLines(text)) {
    ++number;
    std::vector<std::string_view> parts = SplitBlanks(WithoutComment(line));
    if (inTree) {
      // Each token keeps its line number, because errors in the tree are found after the lines
      // have been joined.
      for (std::string_view part : parts) tokens.push_back({part, number});
      continue;
    }
    if (parts.empty()) continue;
    if (parts[0] == "phone") {
      PhoneLine(source, parts, number);
    } else if (parts.size() == 2 && parts[0] == "no" && parts[1] == "factors") {
      source.withoutFactors = true;
    } else if (parts.size() == 1 && parts[0] == "tree") {
      inTree = true;
    } else {
      throw CompileError(number, "expected 'phone', 'no factors' or 'tree' but found '" + std::string(parts[0]) + "'");
    }
  }
  if (!inTree) throw CompileError(number, "a duration model needs its 'tree'");
  source.tree = TreeReader(std::move(tokens)).Read();
  if (source.withoutFactors)
    for (int code = 0; code < CMSegDuration::PhoneCount; ++code)
      if (source.phones[code].factor1 != One || source.phones[code].factor2 != One)
        throw CompileError(0, "phone '" + PhoneName(code) + "' has factors although the model has 'no factors'");
  return source;
}

std::vector<LeafBytes> CompileDuration(const std::string& text) {
  DurationSource source = ParseDurationSource(text);
  ModelHolder<CMSegDuration> model;
  // Phones without a line are set too, with their default values, so the model is complete.
  for (int code = 0; code < CMSegDuration::PhoneCount; ++code)
    model->SetPhone(static_cast<uint8_t>(code), source.phones[code]);
  if (model->SetTree(source.tree) == 0) throw CompileError(0, "a child reference lies beyond the tree's nodes");
  std::vector<LeafBytes> leaves = StoredLeaves(*model);
  // The model object is not told about "no factors", so the factor leaf is taken out of its result
  // here.
  if (source.withoutFactors)
    std::erase_if(leaves, [](const LeafBytes& leaf) { return leaf.id == CMSegDuration::ChunkIdMODI; });
  return leaves;
}

std::optional<std::string> DecompileDuration(const std::vector<LeafBytes>& leaves) {
  ModelHolder<CMSegDuration> model;
  // Leaves that do not load give no text at all, and the caller receives an empty optional.
  if (!LoadFromLeaves(*model, leaves)) return std::nullopt;
  bool withFactors = false;
  // The presence of the leaf counts, not its content: a model whose factors are all 1 still has it
  // and must not be marked "no factors".
  for (const LeafBytes& leaf : leaves) withFactors = withFactors || leaf.id == CMSegDuration::ChunkIdMODI;
  std::string out;
  for (int code = 0; code < CMSegDuration::PhoneCount; ++code) {
    const DurationPhone p = model->Phone(static_cast<uint8_t>(code));
    // A phone with default values gets no line. Reading the text back restores the same defaults.
    if (p == DurationPhone{}) continue;
    char line[96];
    // The flags column fits the longest form, "vowel|" and ten hexadecimal characters. With a
    // five-character name and two ten-digit numbers the line has 50 characters.
    std::snprintf(line, sizeof line, "phone %-5s %-16s %6u %6u", PhoneName(code).c_str(), FlagsText(p.classFlags).c_str(),
                  p.base, p.spread);
    out += line;
    // Both factors are written as soon as one differs from 1, because PhoneLine accepts either
    // none or two.
    if (p.factor1 != One || p.factor2 != One) out += "  " + FactorText(p.factor1) + " " + FactorText(p.factor2);
    out += "\n";
  }
  if (!withFactors) out += "no factors\n";
  out += "tree\n";
  if (IsPreorderTree(model->Tree()))
    WriteNested(model->Tree(), out);
  else
    WriteFlat(model->Tree(), out);
  // Drops the last line break. "tree" has been written by then, so the text is not empty.
  out.pop_back();
  return out;
}

}  // namespace

GroupCompiler DurationSourceCompiler() {
  GroupCompiler compiler;
  compiler.name = "duration";
  compiler.components = {snv::MakeChunkId("DURA")};
  compiler.leaves = {CMSegDuration::ChunkIdSEGS, CMSegDuration::ChunkIdMODI, CMSegDuration::ChunkIdTREE};
  compiler.compile = CompileDuration;
  compiler.decompile = DecompileDuration;
  return compiler;
}

}  // namespace snvfont
