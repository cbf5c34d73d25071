/*
 * Translates tone programs between assembly text and two byte blocks: jump, the table of tones
 * with their entry points, and code, a list of 32-bit words. The assembler emits words line by
 * line, notes each use of a label and fills the labels in at the end. The disassembler decodes the
 * words, settles which positions need labels and then writes the lines. Whatever would not
 * assemble back into the same words is written as plain numbers or .word lines, so the two
 * directions must be changed together. ToneProgramCompiler joins both to the tone model's own
 * storage.
 */
#include "tools/snvfont/ToneProgramSource.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/ByteOrder.h"
#include "engine/framework/ToneCode.h"
#include "engine/prosody/ToneInstruction.h"
#include "engine/prosody/ToneModel.h"
#include "engine/prosody/ToneTarget.h"
#include "tools/snvfont/SourceText.h"

namespace snvfont {

namespace {

using namespace snv::tobi;

// An entry is two 32-bit values, the tone and then its entry point.
constexpr size_t EntrySize = 8;
constexpr size_t WordSize = 4;
// The one word that "end" assembles into; other words with the end operation are disassembled as
// .word so that their bits survive.
constexpr uint32_t EndWord = 0x30000000;

// ---- Assembling ----------------------------------------------------------

int RegisterNumber(std::string_view text, int line) {
  // The digit test refuses what ParseInteger would let through, such as "-0". A hexadecimal number
  // like "0x3" is accepted.
  std::optional<int64_t> n = ParseInteger(text);
  if (!n || *n < 0 || *n >= RegisterCount || text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
    throw CompileError(line, "not a register number 0-15: '" + std::string(text) + "'");
  return static_cast<int>(*n);
}

// Takes the signed and the unsigned reading of a word: -1 and 0xffffffff give the same 32 bits.
int32_t Word32(std::string_view text, int line, const char* what) {
  std::optional<int64_t> n = ParseInteger(text);
  if (!n || *n < INT32_MIN || *n > UINT32_MAX)
    throw CompileError(line, std::string("not ") + what + ": '" + std::string(text) + "'");
  return static_cast<int32_t>(static_cast<uint32_t>(*n));
}

// "#5", "~3", "r2", "(7).4", "(~0).9", "(r1).9", or nothing.
Operand ParseOperand(std::string_view text, int line) {
  Operand op;
  if (text.empty()) return op;  // ModeNone
  if (text[0] == '#') {
    op.mode = ModeImmediate;
    op.extra = Word32(text.substr(1), line, "an immediate");
    return op;
  }
  if (text[0] == '~' || text[0] == 'r') {
    op.mode = text[0] == '~' ? ModeTilde : ModeRegister;
    op.reg = RegisterNumber(text.substr(1), line);
    return op;
  }
  // In "(~0).9" the ")." is at index 3, so the syllable is "~0" and the feature 9: register 0 in
  // ModeSyllableOfTilde. "(7).4" has a plain number inside and keeps 7 as the extra value in
  // ModeSyllable.
  const size_t close = text.find(").");
  if (text[0] != '(' || close == std::string_view::npos)
    throw CompileError(line, "not an operand: '" + std::string(text) + "'");
  std::string_view syllable = text.substr(1, close - 1);
  std::optional<int64_t> feature = ParseInteger(text.substr(close + 2));
  if (!feature || *feature < 0 || *feature > 31)
    throw CompileError(line, "not a feature index 0-31: '" + std::string(text) + "'");
  op.feature = static_cast<int>(*feature);
  if (!syllable.empty() && (syllable[0] == '~' || syllable[0] == 'r')) {
    op.mode = syllable[0] == '~' ? ModeSyllableOfTilde : ModeSyllableOfRegister;
    op.reg = RegisterNumber(syllable.substr(1), line);
  } else {
    op.mode = ModeSyllable;
    op.extra = Word32(syllable, line, "a syllable number");
  }
  return op;
}

// A label cannot start with a digit or a sign, so it is never mistaken for a word index where
// either may stand.
bool IsLabelName(std::string_view text) {
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::optional<int> ConditionNamed(std::string_view name) {
  for (int c = CondZ; c < CondCount; ++c) {
    // The condition text carries the comma that is printed after it, which is cut off for the
    // comparison.
    std::string_view text = ConditionText(c);  // "z," ...
    if (text.substr(0, text.size() - 1) == name) return c;
  }
  return std::nullopt;
}

// Holds the program while it grows. Nothing is cleared between runs, so one object serves for one
// source.
class Assembler {
 public:
  ToneProgramBytes Assemble(const std::string& source) {
    int number = 0;
    for (std::string_view line : SourceLines(source)) {
      ++number;
      AssembleLine(number, Trim(line.substr(0, line.find(';'))));
    }
    // Labels may be used before they are defined, so this must wait for the last line and come
    // before the words are turned into bytes.
    ResolveLabels();
    ToneProgramBytes bytes;
    for (const Entry& e : entries_) {
      uint8_t at[EntrySize];
      snv::StoreU32(at, static_cast<uint32_t>(e.tone));
      snv::StoreU32(at + 4, static_cast<uint32_t>(e.point));
      bytes.jump.insert(bytes.jump.end(), at, at + EntrySize);
    }
    // The leftover bytes go after the whole entries, and likewise after the whole words below,
    // where the disassembler found them.
    bytes.jump.insert(bytes.jump.end(), jumpTail_.begin(), jumpTail_.end());
    for (uint32_t word : code_) {
      uint8_t at[WordSize];
      snv::StoreU32(at, word);
      bytes.code.insert(bytes.code.end(), at, at + WordSize);
    }
    bytes.code.insert(bytes.code.end(), codeTail_.begin(), codeTail_.end());
    return bytes;
  }

 private:
  struct Entry {
    int32_t tone;
    int32_t point;
  };
  // A label used before its place is known: in CODE (a jump) or in JUMP.
  struct Fixup {
    bool inJump;
    // The position in entries_ or in code_, depending on inJump.
    size_t index;
    std::string label;
    int line;
  };

  void AssembleLine(int line, std::string_view text) {
    if (text.empty()) return;
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos && IsLabelName(Trim(text.substr(0, colon)))) {
      std::string name(Trim(text.substr(0, colon)));
      // The size of code_ is the index of the next word to be emitted, so a label on a line of its
      // own names the next instruction, and several labels may share a place. A label after the
      // last instruction equals the number of words.
      if (!labels_.emplace(name, static_cast<uint32_t>(code_.size())).second)
        throw CompileError(line, "label '" + name + "' is defined twice");
      text = Trim(text.substr(colon + 1));
      if (text.empty()) return;
    }
    const size_t blank = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : Trim(text.substr(blank));
    if (word == "entry") return EntryLine(line, rest);
    if (word == ".word") return WordLine(line, rest);
    if (word == ".tail") return TailLine(line, rest);
    // Instructions lose their blanks, so "r1, #5" and "r1,#5" are the same. The directives above
    // need the blanks to tell their parts apart.
    InstructionLine(line, word, WithoutBlanks(rest));
  }

  void EntryLine(int line, std::string_view rest) {
    std::vector<std::string_view> parts = SplitBlanks(rest);
    if (parts.size() != 2) throw CompileError(line, "an entry is 'entry TONE PLACE'");
    Entry e{ToneOf(parts[0], line), 0};
    // The index is taken before the entry is added, so it is the place the entry is about to get.
    // Its point stays 0 until ResolveLabels.
    if (IsLabelName(parts[1]))
      fixups_.push_back({true, entries_.size(), std::string(parts[1]), line});
    else
      e.point = Word32(parts[1], line, "a label or a word index");
    entries_.push_back(e);
  }

  static int32_t ToneOf(std::string_view text, int line) {
    // Numbers are tried first, so a tone code without a label can still be written.
    if (LooksNumeric(text)) return Word32(text, line, "a tone code");
    std::optional<snv::ToneCode> code = snv::ReadToneLabel(text);
    if (!code) throw CompileError(line, "not a ToBI label or a tone code: '" + std::string(text) + "'");
    return *code;
  }

  void WordLine(int line, std::string_view rest) {
    std::vector<std::string_view> words = SplitBlanks(rest, ',');
    if (words.empty()) throw CompileError(line, ".word needs a value");
    for (std::string_view w : words) code_.push_back(static_cast<uint32_t>(Word32(w, line, "a 32-bit word")));
  }

  void TailLine(int line, std::string_view rest) {
    std::vector<std::string_view> parts = SplitBlanks(rest);
    if (parts.empty() || (parts[0] != "code" && parts[0] != "jump"))
      throw CompileError(line, ".tail is '.tail code BYTES' or '.tail jump BYTES'");
    const bool code = parts[0] == "code";
    std::vector<uint8_t>& tail = code ? codeTail_ : jumpTail_;
    // An empty tail is refused below, so a tail that has bytes shows that the directive has
    // already been used.
    if (!tail.empty()) throw CompileError(line, std::string("a second .tail ") + (code ? "code" : "jump"));
    for (size_t i = 1; i < parts.size(); ++i) {
      // The prefix makes ParseInteger read the part as hexadecimal. The length test then demands
      // two digits: "07" is a byte, "7" is not.
      std::optional<int64_t> byte = ParseInteger("0x" + std::string(parts[i]));
      if (!byte || parts[i].size() != 2) throw CompileError(line, "not a hex byte: '" + std::string(parts[i]) + "'");
      tail.push_back(static_cast<uint8_t>(*byte));
    }
    // A tail is what does not fill a whole unit, at most 3 bytes for code and 7 for jump; more
    // would read back as another word or entry.
    const size_t limit = code ? WordSize : EntrySize;
    if (tail.empty() || tail.size() >= limit)
      throw CompileError(line, "a tail has 1 to " + std::to_string(limit - 1) + " bytes");
  }

  void InstructionLine(int line, std::string_view mnemonic, std::string_view operands) {
    if (mnemonic == "move") return Pair(line, OpMove, 0, operands);
    // The arithmetic names come from the engine's own table, so the assembler accepts the names
    // the disassembler prints. They are trimmed before the comparison.
    for (int sub = ArCmp; sub <= ArXor; ++sub)
      if (mnemonic == Trim(MnemonicText(OpArithmetic, sub))) return Pair(line, OpArithmetic, sub, operands);
    if (mnemonic == "jump" || mnemonic == "call") return Jump(line, mnemonic == "jump" ? OpJump : OpCall, operands);
    if (mnemonic == "end") {
      if (!operands.empty()) throw CompileError(line, "end takes no operands");
      code_.push_back(EndWord);
      return;
    }
    if (mnemonic == "target") return Target(line, operands);
    throw CompileError(line, "unknown instruction '" + std::string(mnemonic) + "'");
  }

  // A move or arithmetic instruction, with the extra words in the order
  // the machine takes them.
  void Pair(int line, int operation, int sub, std::string_view operands) {
    const size_t comma = operands.find(',');
    if (comma == std::string_view::npos) throw CompileError(line, "expected 'DESTINATION,SOURCE'");
    const Operand destination = ParseOperand(operands.substr(0, comma), line);
    const Operand source = ParseOperand(operands.substr(comma + 1), line);
    // The text has the destination first, but MakeWord takes the source first.
    code_.push_back(MakeWord(operation, sub, source.Descriptor(), destination.Descriptor()));
    // A move stores the source's extra word first, an arithmetic instruction the destination's.
    // Where both operands take one, "move (7).4,#5" is followed by 5 and then 7, and an arithmetic
    // instruction with the same operands by 7 and then 5.
    const Operand& first = operation == OpMove ? source : destination;
    const Operand& second = operation == OpMove ? destination : source;
    if (TakesExtraWord(first.mode)) code_.push_back(static_cast<uint32_t>(first.extra));
    if (TakesExtraWord(second.mode)) code_.push_back(static_cast<uint32_t>(second.extra));
  }

  void Jump(int line, int operation, std::string_view operands) {
    int condition = CondAlways;
    const size_t comma = operands.find(',');
    if (comma != std::string_view::npos) {
      std::optional<int> named = ConditionNamed(operands.substr(0, comma));
      if (!named) throw CompileError(line, "not a condition (z nz lt le gt ge): '" + std::string(operands.substr(0, comma)) + "'");
      condition = *named;
      operands = operands.substr(comma + 1);
    }
    uint32_t target = 0;
    if (IsLabelName(operands)) {
      // The jump word is pushed below at exactly this index. Its target stays 0, which lets
      // ResolveLabels put the position in with a plain OR.
      fixups_.push_back({false, code_.size(), std::string(operands), line});
    } else {
      std::optional<int64_t> n = ParseInteger(operands);
      if (!n || *n < 0 || *n > MaxTarget)
        throw CompileError(line, "not a label or a word index up to 0xffffff: '" + std::string(operands) + "'");
      target = static_cast<uint32_t>(*n);
    }
    code_.push_back(MakeJump(operation, condition, target));
  }

  void Target(int line, std::string_view operands) {
    // Only the first comma separates the operands; the target itself may hold more, as in
    // "H(20),sonorant(50),0,100".
    const size_t comma = operands.find(',');
    if (comma == std::string_view::npos) throw CompileError(line, "expected 'SYLLABLE,TARGET'");
    const Operand at = ParseOperand(operands.substr(0, comma), line);
    if (at.mode == ModeImmediate) throw CompileError(line, "a target goes to a syllable, not to an immediate");
    const std::string_view text = operands.substr(comma + 1);
    std::optional<uint32_t> target = snv::tone_target::Parse(text);
    // A plain number is the fallback for target words that have no text form, which TargetWordText
    // writes in hexadecimal.
    if (!target && LooksNumeric(text)) target = static_cast<uint32_t>(Word32(text, line, "a target word"));
    if (!target) throw CompileError(line, "not a target such as H(20),sonorant(50),0,100: '" + std::string(text) + "'");
    code_.push_back(MakeWord(OpTarget, 0, 0, at.Descriptor()));
    code_.push_back(*target);
    // Here the target word comes directly after the instruction and the syllable number third,
    // unlike the order in Pair.
    if (at.mode == ModeSyllable) code_.push_back(static_cast<uint32_t>(at.extra));
  }

  void ResolveLabels() {
    for (const Fixup& f : fixups_) {
      auto found = labels_.find(f.label);
      if (found == labels_.end()) throw CompileError(f.line, "no label '" + f.label + "'");
      // An entry point is a full 32-bit value, so the limit on jump targets does not apply to it.
      if (f.inJump)
        entries_[f.index].point = static_cast<int32_t>(found->second);
      else if (found->second > MaxTarget)
        throw CompileError(f.line, "label '" + f.label + "' lies beyond word 0xffffff");
      else
        code_[f.index] |= found->second;
    }
  }

  std::vector<uint32_t> code_;
  std::vector<Entry> entries_;
  std::map<std::string, uint32_t> labels_;
  std::vector<Fixup> fixups_;
  std::vector<uint8_t> jumpTail_;
  std::vector<uint8_t> codeTail_;
};

// ---- Disassembling -------------------------------------------------------

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, value);
  return text;
}

std::string LabelName(uint32_t position) {
  char text[24];
  // Four digits are the least, not the limit: position 0x12345 becomes loc_12345. The prefix makes
  // the result a valid label name.
  std::snprintf(text, sizeof text, "loc_%04x", position);
  return text;
}

// Whether the descriptor's unused bits are clear, as the assembler writes them.
bool Canonical(const Operand& op) {
  // Bits that the text form cannot show must be 0. For example "~3" has no place for a feature, so
  // a descriptor with both would lose the feature when assembled again.
  switch (op.mode) {
    case ModeImmediate:
    case ModeNone: return op.reg == 0 && op.feature == 0;
    case ModeTilde:
    case ModeRegister: return op.feature == 0;
    case ModeSyllable: return op.reg == 0;
    case ModeSyllableOfTilde:
    case ModeSyllableOfRegister: return true;
    default: return false;
  }
}

// Whether the instruction has a source line that assembles into its words.
bool HasSourceLine(const Instruction& in) {
  // Each case compares with what the assembler would write: Pair gives a move the sub-code 0, and
  // Target leaves both the sub-code and the source empty and refuses an immediate as its syllable.
  if (!in.complete || !in.HasText()) return false;
  switch (in.operation) {
    case OpMove: return in.sub == 0 && Canonical(in.source) && Canonical(in.destination);
    case OpArithmetic: return Canonical(in.source) && Canonical(in.destination);
    case OpEnd: return in.word == EndWord;
    case OpTarget:
      return in.sub == 0 && SourceOf(in.word) == 0 && in.destination.mode != ModeImmediate &&
             Canonical(in.destination);
    default: return true;  // jump, call
  }
}

std::string TargetWordText(uint32_t target) {
  std::string text = snv::tone_target::Text(target);
  // The text is used only if it reads back as the same word; otherwise the number is written,
  // which Target accepts as well.
  return snv::tone_target::Parse(text) == target ? text : Hex(target, 8);
}

std::string ToneText(int32_t tone) {
  // Tone codes are looked up only within 16 bits, and a label is used only if it reads back as the
  // same code. In that range a code without a label is written in hexadecimal, 5 as "0x0005";
  // outside it the signed decimal is used, such as -1.
  if (tone >= 0 && tone <= 0xFFFF) {
    std::string label = snv::ToneCodeText(static_cast<snv::ToneCode>(tone));
    if (!label.empty() && snv::ReadToneLabel(label) == tone) return label;
    return Hex(static_cast<uint32_t>(tone), 4);
  }
  return std::to_string(tone);
}

// Keeps references to both byte blocks, which must outlive it. Decode adds to lines_ without
// clearing it, so Text is meant for one call per object.
class Disassembler {
 public:
  Disassembler(const std::vector<uint8_t>& jump, const std::vector<uint8_t>& code)
      : jump_(jump), code_(code), words_(static_cast<uint32_t>(code.size() / WordSize)) {}

  std::string Text() {
    Decode();
    MarkLabels();
    std::string out;
    for (size_t k = 0; k < jump_.size() / EntrySize; ++k) {
      const auto tone = static_cast<int32_t>(snv::LoadU32(&jump_[k * EntrySize]));
      const auto point = static_cast<int32_t>(snv::LoadU32(&jump_[k * EntrySize + 4]));
      out += "entry " + ToneText(tone) + " " + PlaceText(point) + "\n";
    }
    if (!out.empty() && words_ > 0) out += "\n";
    for (const Line& line : lines_) WriteLine(line, out);
    Tail("jump", jump_, jump_.size() / EntrySize * EntrySize, out);
    Tail("code", code_, size_t{words_} * WordSize, out);
    // The last line end is dropped; SourceLines reads the text the same without it.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

 private:
  struct Line {
    Instruction in;
    uint32_t position;
    // False when the instruction is to be written as .word lines. It may go from true to false in
    // MarkLabels, never back.
    bool asText;
  };

  void Decode() {
    for (uint32_t at = 0; at < words_;) {
      Instruction in = DecodeInstruction(code_.data(), words_, at);
      lines_.push_back({in, at, HasSourceLine(in)});
      // Moves on by at least one word, so the loop ends even if decoding makes no progress.
      at = in.next > at ? in.next : at + 1;
    }
  }

  // A line written as words shows its target only as raw bits and needs no label, and a target
  // outside the code is written as a number.
  bool Jumps(const Line& line) const {
    return line.asText && (line.in.operation == OpJump || line.in.operation == OpCall) &&
           TargetOf(line.in.word) < words_;
  }

  // Every jump target and entry point gets a label; one that falls on an
  // instruction's extra word turns that instruction into words of its own.
  void MarkLabels() {
    for (bool changed = true; changed;) {
      // Labels are collected anew in each round, because a line that has just become words no
      // longer asks for one. Each further round needs a line that changed, and lines change only
      // once, so this ends.
      labels_.clear();
      for (size_t k = 0; k < jump_.size() / EntrySize; ++k) {
        const auto point = static_cast<int32_t>(snv::LoadU32(&jump_[k * EntrySize + 4]));
        if (point >= 0 && static_cast<uint32_t>(point) < words_) labels_.insert(static_cast<uint32_t>(point));
      }
      for (const Line& line : lines_)
        if (Jumps(line)) labels_.insert(TargetOf(line.in.word));
      changed = false;
      for (Line& line : lines_) {
        if (!line.asText) continue;
        // Looks for the first label strictly after the start of the instruction. With an
        // instruction on words 4 to 6 and a label at 5, it finds 5, which is below next = 7, so
        // the instruction is split; a label at 4 stands before it and does no harm.
        auto inside = labels_.upper_bound(line.position);
        if (inside != labels_.end() && *inside < line.in.next) {
          line.asText = false;
          changed = true;
        }
      }
    }
  }

  // A place outside the code has no line to carry a label, so it is written as a number, in
  // decimal when negative.
  std::string PlaceText(int32_t point) const {
    if (point >= 0 && static_cast<uint32_t>(point) < words_) return LabelName(static_cast<uint32_t>(point));
    return point >= 0 ? Hex(static_cast<uint32_t>(point), 6) : std::to_string(point);
  }

  void WriteLine(const Line& line, std::string& out) const {
    if (!line.asText) {
      // The second bound matters for an instruction cut off by the end of the code, whose next may
      // lie past the last word. Labels are checked at each word, since they may be the reason for
      // the split.
      for (uint32_t at = line.position; at < line.in.next && at < words_; ++at) {
        if (labels_.count(at) != 0) out += LabelName(at) + ":\n";
        out += "  .word  " + Hex(snv::LoadU32(&code_[size_t{at} * WordSize]), 8) + "\n";
      }
      return;
    }
    if (labels_.count(line.position) != 0) out += LabelName(line.position) + ":\n";
    const Instruction& in = line.in;
    // A routine ends at its end: the next one stands apart.
    const bool separate = in.operation == OpEnd;
    std::string text;
    if (in.operation == OpJump || in.operation == OpCall) {
      const uint32_t target = TargetOf(in.word);
      // The condition text brings its own comma, so the label follows directly.
      text = std::string(MnemonicText(in.operation, 0)) + ConditionText(in.sub) +
             (target < words_ ? LabelName(target) : Hex(target, 6));
    } else if (in.operation == OpTarget) {
      text = std::string(MnemonicText(OpTarget, 0)) +
             OperandText(in.destination, in.destination.mode == ModeSyllable) + "," + TargetWordText(in.toneTarget);
    } else {
      text = InstructionText(in);
    }
    out += "  " + text + "\n";
    if (separate && line.in.next < words_) out += "\n";
  }

  static void Tail(const char* which, const std::vector<uint8_t>& bytes, size_t from, std::string& out) {
    // Nothing is written when the block divides evenly. With 19 jump bytes there are two entries,
    // from is 16 and the last three bytes make the tail.
    if (from >= bytes.size()) return;
    out += std::string(".tail ") + which;
    char hex[4];
    for (size_t i = from; i < bytes.size(); ++i) {
      std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
      out += hex;
    }
    out += "\n";
  }

  const std::vector<uint8_t>& jump_;
  const std::vector<uint8_t>& code_;
  uint32_t words_;
  std::vector<Line> lines_;
  std::set<uint32_t> labels_;
};

}  // namespace

ToneProgramBytes AssembleToneProgram(const std::string& source) { return Assembler().Assemble(source); }

std::string DisassembleToneProgram(const std::vector<uint8_t>& jump, const std::vector<uint8_t>& code) {
  return Disassembler(jump, code).Text();
}

// Through the tone model's own reader and writer.
GroupCompiler ToneProgramCompiler() {
  GroupCompiler compiler;
  compiler.name = "tones";
  compiler.components = {snv::MakeChunkId("TOBI")};
  compiler.leaves = {snv::CMSegToBi::ChunkIdJUMP, snv::CMSegToBi::ChunkIdCODE};
  compiler.compile = [](const std::string& source) {
    // The assembled bytes go through the model, so the leaves are exactly what its Store writes. A
    // syntax error throws before a model is made.
    ToneProgramBytes bytes = AssembleToneProgram(source);
    ModelHolder<snv::CMSegToBi> model;
    model->SetProgram(std::move(bytes.jump), std::move(bytes.code));
    return StoredLeaves(*model);
  };
  compiler.decompile = [](const std::vector<LeafBytes>& leaves) -> std::optional<std::string> {
    ModelHolder<snv::CMSegToBi> model;
    // Leaves that the model does not load give no source text instead of an error.
    if (!LoadFromLeaves(*model, leaves)) return std::nullopt;
    return DisassembleToneProgram(model->JumpBytes(), model->CodeBytes());
  };
  return compiler;
}

}  // namespace snvfont
