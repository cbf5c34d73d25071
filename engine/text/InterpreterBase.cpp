/*
 * Cuts incoming text into pieces at sentence ends, clause marks or blanks and sends them on as
 * units that carry their offset in the application's text. For each Process call a PieceCutter
 * goes through the units: TakeRecords collects their records, Scan cuts referenced text, and
 * EmitUnit passes other data through. Finished units gather in out_, which is sent at a cut and at
 * the end of the call, followed by a finish unit. The emitted references point into copies held in
 * texts_, so these must outlive the sending.
 */
#include "engine/text/InterpreterBase.h"

#include <cstring>

#include "engine/framework/DataDumps.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"

namespace snv {

namespace {

constexpr bool IsLineBreak(int c) { return c == '\r' || c == '\n'; }

constexpr bool IsClauseMark(int c) { return c == ',' || c == '-' || c == ':' || c == ';'; }

// The state of one Process call: the offset of the current piece in the
// application's text, the records waiting for the next unit, and the units
// built but not yet sent.
class PieceCutter {
 public:
  PieceCutter(InterpreterBase& module, std::vector<std::unique_ptr<Stream>>& texts)
      : module_(module), texts_(texts) {}

  int Run(const uint8_t* units, uint32_t length);

 private:
  int TakeRecords(UnitReader& unit);
  int Scan(const TextReference& ref);
  char* CopyText(const TextReference& ref);
  bool BeginsVoiceTag(const char* text, uint32_t length, uint32_t hash);
  bool CutsAfter(const char* text, uint32_t length, uint32_t i);
  bool IsSentenceEnd(const char* text, uint32_t length, uint32_t i);
  int Cut(const char* text, uint32_t end);
  int EmitPiece(const char* text, uint32_t length);
  int EmitUnit(const uint8_t* data, uint32_t length);
  int SendPending();
  int SendFinish();

  // The byte at k, or -1 outside the text.
  static int At(const char* text, uint32_t length, int64_t k) {
    // The signed 64-bit index lets callers look back past the start without wrapping round, and -1
    // cannot be confused with a byte, which is 0 to 255.
    return k >= 0 && k < length ? static_cast<uint8_t>(text[k]) : -1;
  }
  bool Lower(int c) { return c >= 0 && module_.IsLower(static_cast<uint8_t>(c)); }
  bool Upper(int c) { return c >= 0 && module_.IsUpper(static_cast<uint8_t>(c)); }
  bool Space(int c) { return c >= 0 && module_.IsSpace(static_cast<uint8_t>(c)); }

  InterpreterBase& module_;
  std::vector<std::unique_ptr<Stream>>& texts_;
  uint32_t textOffset_ = 0;
  // Index into the current text copy, unlike textOffset_, which counts in the application's text.
  uint32_t pieceStart_ = 0;
  // Characters inside #...# tags are not counted, so they do not bring a cut closer.
  uint32_t charactersInPiece_ = 0;
  // Scan does not reset this, so a tag may open in one text unit and close in a later one of the
  // same call.
  bool insideTag_ = false;
  Stream pendingRecords_;
  Stream out_;
};

int PieceCutter::Run(const uint8_t* units, uint32_t length) {
  for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit()) {
    if (!TakeRecords(unit)) return 0;
    // The length of the data alone decides whether a unit is handled as a text reference.
    int ok = IsTextReference(unit.DataLength()) ? Scan(ReadTextReference(unit.Data(), 0))
                                                 : EmitUnit(unit.Data(), unit.DataLength());
    if (!ok) return 0;
  }
  // What the last text left in out_ has to go before the finish unit. After a failure neither this
  // nor the finish unit is sent.
  if (!SendPending()) return 0;
  return SendFinish();
}

int PieceCutter::TakeRecords(UnitReader& unit) {
  Record r;
  for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r)) {
    if (r.kind == rec::MsgSentence) {
      rec::OffsetLength sentence;
      // The sentence record sets the offset and is then dropped, because EmitPiece writes a new
      // one for each piece.
      if (rec::ReadOffsetLength(r, sentence)) textOffset_ = static_cast<uint32_t>(sentence.offset);
      continue;
    }
    UnitWriter copy;
    if (!copy.AddRecord(r.kind, r.payload, r.size)) return 0;
    if (!pendingRecords_.Write(copy.Info().Data(), copy.Info().Length())) return 0;
  }
  return 1;
}

char* PieceCutter::CopyText(const TextReference& ref) {
  auto copy = std::make_unique<Stream>(0, Stream::DefaultGrowth);
  // One byte more than the text, so that an empty text still has a block.
  if (!copy->Reserve(ref.length + 1)) return nullptr;
  if (ref.text != nullptr && ref.length > 0) std::memcpy(copy->Data(), ref.text, ref.length);
  char* text = reinterpret_cast<char*>(copy->Data());
  // texts_ takes ownership. The returned pointer stays good as the vector grows, since only the
  // unique_ptr moves and not the Stream it owns.
  texts_.push_back(std::move(copy));
  return text;
}

int PieceCutter::Scan(const TextReference& ref) {
  // A reference without text counts as an empty text.
  uint32_t length = ref.text != nullptr ? ref.length : 0;
  char* text = CopyText(TextReference{ref.text, length});
  if (text == nullptr) return 0;
  pieceStart_ = 0;
  charactersInPiece_ = 0;
  for (uint32_t i = 0; i < length; ++i) {
    auto c = static_cast<uint8_t>(text[i]);
    // Mapping runs byte by byte within the copy, so the tests at position i see mapped bytes up to
    // i and unmapped ones ahead.
    if (!module_.IsUpper(c)) {
      c = module_.MapChar(c);
      text[i] = static_cast<char>(c);
    }
    if (c == '#') {
      insideTag_ = !insideTag_;
      // A voice change begins a piece of its own.
      if (BeginsVoiceTag(text, length, i) && i > pieceStart_ && !Cut(text, i)) return 0;
    }
    if (insideTag_) continue;
    ++charactersInPiece_;
    if (CutsAfter(text, length, i) && !Cut(text, i + 1)) return 0;
  }
  // The rest waits in the output for the next cut or the end of the call.
  if (pieceStart_ < length || pendingRecords_.Length() > 0)
    return EmitPiece(text + pieceStart_, length - pieceStart_);
  return 1;
}

bool PieceCutter::BeginsVoiceTag(const char* text, uint32_t length, uint32_t hash) {
  static constexpr char voice[] = "voice";
  constexpr uint32_t n = sizeof voice - 1;
  // The subtraction cannot wrap, as hash is the index of a byte inside the text.
  return length - hash - 1 >= n && module_.CompareNoCaseN(text + hash + 1, voice, n) == 0;
}

// Accepts weaker places to cut as the piece grows: first sentence ends and empty lines, then line
// breaks and clause marks, then blanks, and finally any character. Each threshold is reached only
// past the one before, so their order matters.
bool PieceCutter::CutsAfter(const char* text, uint32_t length, uint32_t i) {
  const int c = At(text, length, i);
  // Three dots cut at any piece length. The index test keeps all three inside the current piece.
  if (i >= pieceStart_ + 2 && c == '.' && text[i - 1] == '.' && text[i - 2] == '.') return true;
  const uint32_t count = charactersInPiece_;
  if (count < InterpreterBase::CutAtSentenceEnd) return false;
  if (IsSentenceEnd(text, length, i)) return true;
  // For CR LF CR LF this holds at the second LF, where the bytes one and three places back are
  // both CR.
  if (IsLineBreak(At(text, length, int64_t{i} - 1)) && IsLineBreak(At(text, length, int64_t{i} - 3))) return true;
  if (count < InterpreterBase::CutAtClauseMark) return false;
  if (IsLineBreak(c) || IsClauseMark(c)) return true;
  if (count < InterpreterBase::CutAtBlank) return false;
  if (Space(c)) return true;
  return count >= InterpreterBase::CutAnywhere;
}

// "!", "." or "?" after a lower-case letter and a lower-case letter or
// blank, before a capitalised word (with or without a blank between): an
// abbreviation such as "z.B. der" is not a sentence end.
bool PieceCutter::IsSentenceEnd(const char* text, uint32_t length, uint32_t i) {
  const int c = At(text, length, i);
  if (c != '!' && c != '.' && c != '?') return false;
  auto at = [&](int64_t delta) { return At(text, length, int64_t{i} + delta); };
  // In "gut. Der" the "u" and "t" pass here, and the blank, "D" and "e" pass below. In "z.B." the
  // "B" before the second dot fails. A mark at the very end of the text is no sentence end either,
  // as At gives -1 there; Scan emits that rest itself.
  if (!Lower(at(-2)) || !(Lower(at(-1)) || Space(at(-1)))) return false;
  if (Upper(at(1)) && Lower(at(2))) return true;
  return Space(at(1)) && Upper(at(2)) && Lower(at(3));
}

int PieceCutter::Cut(const char* text, uint32_t end) {
  // The end is exclusive. SendPending also sends units left in out_ by earlier texts, ahead of
  // this piece and in their order.
  if (!EmitPiece(text + pieceStart_, end - pieceStart_) || !SendPending()) return 0;
  pieceStart_ = end;
  charactersInPiece_ = 0;
  return 1;
}

int PieceCutter::EmitPiece(const char* text, uint32_t length) {
  UnitWriter unit;
  if (!rec::AddOffsetLength(unit, rec::MsgSentence, static_cast<int32_t>(textOffset_), 0)) return 0;
  if (!unit.AppendInfo(pendingRecords_.Data(), pendingRecords_.Length())) return 0;
  if (!AppendTextReference(unit, text, length) || !unit.FlushUnit(out_)) return 0;
  // The waiting records belong to the first unit emitted after them, so they are cleared before
  // the next piece.
  pendingRecords_.Rewind();
  // A piece of 40 bytes at offset 100 puts the next one at 140, unless a sentence record sets a
  // new offset first.
  textOffset_ += length;
  return 1;
}

int PieceCutter::EmitUnit(const uint8_t* data, uint32_t length) {
  UnitWriter unit;
  if (!unit.AppendInfo(pendingRecords_.Data(), pendingRecords_.Length())) return 0;
  if (!unit.AppendData(data, length) || !unit.FlushUnit(out_)) return 0;
  pendingRecords_.Rewind();
  return 1;
}

int PieceCutter::SendPending() {
  // Nothing to send counts as success, so callers need not check first.
  if (out_.Length() == 0) return 1;
  int result = module_.Send(out_.Data(), out_.Length());
  // The buffer is emptied whether or not Send succeeded.
  out_.Rewind();
  return result;
}

int PieceCutter::SendFinish() {
  UnitWriter unit;
  Stream finish;
  if (!rec::AddEmpty(unit, rec::MsgFinish) || !unit.FlushUnit(finish)) return 0;
  return module_.Send(finish.Data(), finish.Length());
}

}  // namespace

InterpreterBase::~InterpreterBase() = default;

const char* InterpreterBase::GetName() const { return "InterpreterBase"; }

void InterpreterBase::DumpData(const uint8_t* data, uint32_t length) { DumpTextData(data, length); }

int InterpreterBase::Process(const uint8_t* units, uint32_t length) {
  int result = PieceCutter(*this, texts_).Run(units, length);
  // The copies are released only after Run has returned, on failure too, because the units sent
  // refer to their text.
  texts_.clear();
  return result;
}

int InterpreterBase::AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength) {
  // Word analysis is left to the next module in the chain; without one the answer is 0 and the
  // output arguments stay untouched.
  return Next() != nullptr ? Next()->AnalyseWord(text, length, scoreWord, analysedLength) : 0;
}

int InterpreterBase::CountAnalyses(const char* text, int length) {
  return Next() != nullptr ? Next()->CountAnalyses(text, length) : 0;
}

}  // namespace snv
