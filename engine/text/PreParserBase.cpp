/*
 * Turns the incoming text units into sentences with the help of a compiled rule set. Process opens
 * the input, then alternates TokenizeSentence, which fills `output_`, with SendSentence, which
 * sends and rewinds it. Tokens are matched against a look-ahead joined from several text units,
 * while records and units without text are handled as the scan reaches them. Words and records
 * gather in `unit_` until a flush, and a word may stay pending there so that later records can
 * join it. `sourcePosition_` follows the application's text and is frozen inside a word announced
 * upstream.
 */
#include "engine/text/PreParserBase.h"

#include <algorithm>
#include <cstring>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/DataDumps.h"
#include "engine/framework/Records.h"
#include "engine/framework/Status.h"
#include "engine/text/RuleSetChunk.h"

namespace snv {

namespace {

bool IsSentenceEnd(char c) { return c == '.' || c == '!' || c == '?'; }
// These end a sentence only once it has grown long, see EndsSentence.
bool IsClauseEnd(char c) { return c == ',' || c == '-' || c == ':' || c == ';'; }
bool IsTokenBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

}  // namespace

PreParserBase::PreParserBase(Base* prev)
    : UpstreamTextBase(prev), components_(ChunkIdPREP, [this](const Component* current) { Apply(current); },
                  ComponentList::AfterRelease::NextCurrent) {}

PreParserBase::~PreParserBase() = default;

const char* PreParserBase::GetName() const { return "PreParserBase"; }

void PreParserBase::DumpData(const uint8_t* data, uint32_t length) { DumpTextData(data, length); }

// ---- Components ----

void PreParserBase::Apply(const Component* current) {
  // Null or empty data compiles an empty rule set, so rules of an earlier component do not stay in
  // use.
  hasRules_ = false;
  if (current == nullptr || current->data.empty()) {
    rules_.Compile("", 0);
    return;
  }
  const char* text = reinterpret_cast<const char*>(current->data.data());
  rules_.Compile(text, current->data.size());
  // Data that begins with a zero byte counts as no rules, and Process then only forwards.
  hasRules_ = text[0] != 0;
}

int PreParserBase::LoadChunk(ChunkNode* chunk) { return LoadRuleSetChunk(*this, components_, chunk); }

int PreParserBase::Activate(const Uuid& uuid) { return components_.Activate(*this, uuid); }

int PreParserBase::SelectVoice(const CatalogueEntry& entry) { return components_.SelectVoice(*this, entry); }

int PreParserBase::ReleaseVoice(const CatalogueEntry& entry) { return components_.ReleaseVoice(*this, entry); }

int PreParserBase::QueryVoice(const CatalogueEntry& entry) { return components_.QueryVoice(*this, entry); }

// ---- Process ----

int PreParserBase::Process(const uint8_t* units, uint32_t length) {
  if (!hasRules_) return ForwardWithoutRules(units, length);
  rules_.SetLexicon(Next());
  // Positions start anew with each call, but spell mode and the sentence pause setting keep their
  // values from the call before.
  sourcePosition_ = 0;
  upstreamWordLength_ = 0;
  upstreamWordReported_ = true;
  unit_.Discard();
  wordPending_ = false;
  OpenInput(units, length);
  // Needs the list made by OpenInput. Units ahead of the first text already go to `output_` here
  // and leave with the first sentence.
  EnterUnits(0);
  for (;;) {
    bool more = TokenizeSentence();
    // A failed send ends the call at once; the rest of the input is not tokenized.
    if (!SendSentence(more)) return 0;
    if (!more) return 1;
  }
}

// Without rules the text passes as it came; the records that only steer
// tokenizing are taken out.
int PreParserBase::ForwardWithoutRules(const uint8_t* units, uint32_t length) {
  Stream out;
  UnitWriter writer;
  for (UnitReader reader(units, length); !reader.Empty(); reader.NextUnit()) {
    // With `hasRules_` false no MsgWord is written before a UserSampa record. A SpellOut record is
    // dropped too, yet still toggles the lasting spell mode.
    ExamineRecords(reader.Info(), reader.InfoLength(), 0, writer);
    if (reader.DataLength() > 0) writer.AppendData(reader.Data(), reader.DataLength());
    if (!writer.FlushUnit(out)) writer.Discard();
  }
  if (out.Empty()) return 1;
  return Send(out.Data(), out.Length());
}

int PreParserBase::SendSentence(bool moreInput) {
  if (output_.Empty()) return 1;
  const uint8_t* units = output_.Data();
  uint32_t length = output_.Length();
  // The last sentence of a call carries its MsgSentence too when it holds
  // words, so that the application sees every sentence boundary.
  if (moreInput || wordsInSentence_ > 0) {
    // The sentence's length is known only after its last token, so the first unit is rebuilt with
    // MsgSentence ahead of its own records and the other units are copied behind it. A sentence
    // from position 10 to 25 gets offset 10 and length 15. If a write fails, `units` still points
    // at the plain output, which is sent instead.
    UnitReader first(output_.Data(), output_.Length());
    UnitWriter head;
    sentence_.Rewind();
    rec::AddOffsetLength(head, rec::MsgSentence, static_cast<int32_t>(sentenceStart_),
                         static_cast<int32_t>(sourcePosition_ - sentenceStart_));
    Record r;
    for (bool more = first.FirstRecord(r); more; more = first.NextRecord(r)) head.AddRecord(r.kind, r.payload, r.size);
    if (first.DataLength() > 0) head.AppendData(first.Data(), first.DataLength());
    uint32_t rest = length - static_cast<uint32_t>(first.UnitSize());
    if (head.FlushUnit(sentence_) && (rest == 0 || sentence_.Write(units + first.UnitSize(), rest))) {
      units = sentence_.Data();
      length = sentence_.Length();
    }
  }
  int ok = Send(units, length);
  // Rewound only after Send, because `units` may point into this stream, and also when Send
  // failed, so that the next sentence starts empty.
  output_.Rewind();
  return ok;
}

// ---- Input and look-ahead ----

void PreParserBase::OpenInput(const uint8_t* units, uint32_t length) {
  // The entries point into the caller's buffer and hold no copies, so they are valid only during
  // the current Process call.
  input_.clear();
  nextInput_ = 0;
  hasText_ = false;
  text_ = TextReference{};
  textOffset_ = 0;
  for (UnitReader reader(units, length); !reader.Empty(); reader.NextUnit())
    input_.push_back({reader.Info(), reader.InfoLength(), reader.Data(), reader.DataLength()});
  lookAhead_.assign(1, '\0');
  lookPos_ = 0;
  lookReal_ = 0;
}

// Moves on to the next text unit, passing the units before it. `consumed`
// characters of the following texts were already taken by a token.
void PreParserBase::EnterUnits(uint32_t consumed) {
  // A token can cover whole texts. With 4 characters still consumed, a following text of 2 is
  // skipped, though its records are examined, and the next one is entered at offset 2. Empty texts
  // are skipped the same way. When no text is left, `hasText_` stays false and the look-ahead
  // becomes empty.
  hasText_ = false;
  while (nextInput_ < input_.size()) {
    const InputUnit& unit = input_[nextInput_++];
    if (!IsTextReference(unit.dataLength)) {
      PassUnit(unit);
      continue;
    }
    ExamineRecords(unit.info, unit.infoLength, consumed, unit_);
    text_ = ReadTextReference(unit.data, 0);
    if (text_.text == nullptr) text_.length = 0;
    if (consumed < text_.length) {
      hasText_ = true;
      textOffset_ = consumed;
      return;
    }
    consumed -= text_.length;
  }
}

void PreParserBase::PassUnit(const InputUnit& unit) {
  // The waiting word goes out first; otherwise this unit's records and data would be mixed into
  // the word's unit.
  FlushPendingWord();
  ExamineRecords(unit.info, unit.infoLength, 0, unit_);
  if (unit.dataLength > 0) unit_.AppendData(unit.data, unit.dataLength);
  FlushUnit();
}

void PreParserBase::ExamineRecords(const uint8_t* info, uint32_t length, uint32_t consumed, UnitWriter& into) {
  RecordIterator records(info, length);
  Record r;
  for (bool more = records.First(r); more; more = records.Next(r)) {
    rec::OffsetLength span;
    switch (r.kind) {
      case rec::SpellOut:
        spellMode_ = !spellMode_;
        break;
      case rec::MsgWord:
        // A positive length opens an upstream word, and a zero length closes it and moves the
        // position past it in one step: opened at 20 with length 5, it leaves the position at 25.
        // The record is not forwarded; WriteWordPosition writes a new one.
        rec::ReadOffsetLength(r, span);
        if (span.length > 0) {
          upstreamWordLength_ = static_cast<uint32_t>(span.length);
          upstreamWordReported_ = false;
        } else if (span.length == 0) {
          sourcePosition_ += upstreamWordLength_;
          upstreamWordLength_ = 0;
        }
        break;
      case rec::MsgSentence:
        rec::ReadOffsetLength(r, span);
        // Characters of this text already taken by a token spanning into it
        // lie after the offset.
        sourcePosition_ = static_cast<uint32_t>(span.offset) + (upstreamWordLength_ == 0 ? consumed : 0);
        break;
      case rec::UserSampa:
        // A word replaced upstream by its transcription has no text of its
        // own to carry the word's span: its transcription does.
        if (hasRules_ && upstreamWordLength_ != 0 && !upstreamWordReported_) {
          rec::AddOffsetLength(into, rec::MsgWord, static_cast<int32_t>(sourcePosition_),
                               static_cast<int32_t>(upstreamWordLength_));
          upstreamWordReported_ = true;
        }
        into.AddRecord(r.kind, r.payload, r.size);
        break;
      default:
        into.AddRecord(r.kind, r.payload, r.size);
        break;
    }
  }
}

void PreParserBase::FillLookAhead() {
  // Joins the rest of the current text with the texts after it, so that a token can run across
  // unit borders. Units without text are left out here; EnterUnits passes them on when the scan
  // gets there.
  lookAhead_.clear();
  lookPos_ = 0;
  if (hasText_) {
    lookAhead_.append(text_.text + textOffset_, text_.length - textOffset_);
    for (size_t i = nextInput_; i < input_.size(); ++i) {
      if (!IsTextReference(input_[i].dataLength)) continue;
      TextReference next = ReadTextReference(input_[i].data, 0);
      if (next.text == nullptr) continue;
      // Stops at the first text that does not fit, since skipping it would join texts that are not
      // neighbours: 500 and 300 characters fit, a further 100 would make 900. The current text is
      // taken whole, whatever its length.
      if (lookAhead_.size() + next.length > LookAheadSize) break;
      lookAhead_.append(next.text, next.length);
    }
  }
  lookReal_ = lookAhead_.size();
  // The added blank and zero byte are not counted in `lookReal_`, so AtEnd is true before they are
  // reached.
  if (hasText_) lookAhead_ += ' ';
  lookAhead_ += '\0';
  size_t start = 0;
  while (start < lookReal_ && lookAhead_[start] == ' ') ++start;
  // The anchor points into `lookAhead_`, so it must be set again after every refill.
  rules_.SetAnchor(lookAhead_.c_str() + start);
}

void PreParserBase::Advance(uint32_t n) {
  // A match may include the blank added after the text; the limit keeps it from counting as input.
  n = static_cast<uint32_t>(std::min<size_t>(n, lookReal_ - lookPos_));
  uint32_t left = text_.length - textOffset_;
  if (n < left) {
    lookPos_ += n;
    textOffset_ += n;
    return;
  }
  // The finished text's unit is written before EnterUnits puts the next text's records into
  // `unit_`. With 3 characters left and a token of 7, the next texts are entered with 4 consumed.
  FlushUnit();
  EnterUnits(n - left);
  FillLookAhead();
}

// ---- Sentences ----

bool PreParserBase::TokenizeSentence() {
  longSentence_ = false;
  unitsInSentence_ = 0;
  wordsInSentence_ = 0;
  tokenCount_ = 0;
  posPending_ = false;
  wordPending_ = false;
  // The units of the previous sentence refer to these strings, so they may go only now, after
  // SendSentence has returned.
  wordPool_.clear();

  FillLookAhead();
  // Leading blanks are counted before `sentenceStart_` is taken, so the sentence's span begins at
  // its first other character.
  while (!AtEnd() && Current() == ' ') {
    AdvanceSource(1);
    Advance(1);
  }
  sentenceStart_ = sourcePosition_;

  // The limit is checked between tokens, so one token that yields several words can exceed it.
  while (!AtEnd() && unitsInSentence_ < MaxUnitsInSentence) {
    if (Current() == ' ') {
      AdvanceSource(1);
      Advance(1);
      continue;
    }
    Token token = MatchToken();
    // The token is handled before Advance, which may enter the next text and let its records set
    // the position anew.
    bool ends = HandleToken(token);
    Advance(token.sourceLength);
    // True even when the token was the last of the input. One more pass then finds no text and
    // yields a closing unit without MsgSentence.
    if (ends) return true;
  }

  FlushUnit();
  // Input that ran out, or a full sentence, gets a "." of its own. It has no MsgWord because it
  // stands for nothing in the source, and the end record joins its unit.
  if (wordsInSentence_ > 0) EmitWordText(".");
  rec::AddEmpty(unit_, rec::MsgSentenceEnd);
  FlushUnit();
  return !AtEnd();
}

PreParserBase::Token PreParserBase::MatchToken() {
  Token token;
  const char* subject = lookAhead_.c_str() + lookPos_;
  char single[2] = {Current(), '\0'};
  // Spell mode shows the rules one character at a time; "#" keeps the full look-ahead, so that a
  // tag can still be matched whole.
  if (spellMode_ && Current() != '#') subject = single;

  // Axiome2 takes precedence: Axiome1 is tried only when it finds nothing, even if it could match
  // more characters.
  int length = rules_.MatchLongest(subject, RuleSection::Axiome2, MatchLimit);
  if (length > 0) {
    token.expansion = true;
  } else {
    length = rules_.MatchLongest(subject, RuleSection::Axiome1, MatchLimit);
  }
  if (!spellMode_ && ++tokenCount_ >= LongSentenceToken) longSentence_ = true;
  // An unmatched token keeps its default length of 1, so the scan always moves on.
  if (length <= 0) return token;
  token.matched = true;
  token.sourceLength = static_cast<uint32_t>(length);
  token.text = rules_.Output();
  token.tag = !token.text.empty() && token.text[0] == '#';
  return token;
}

bool PreParserBase::HandleToken(const Token& token) {
  if (!token.matched) {
    AdvanceSource(1);
    return false;
  }
  // Checked before `expansion`, so output starting with "#" is a tag whichever section produced
  // it, and it never ends the sentence.
  if (token.tag) {
    HandleTagToken(token);
    return false;
  }
  if (token.expansion)
    HandleExpansionToken(token);
  else
    HandleWordToken(token);
  return EndsSentence(token);
}

void PreParserBase::HandleTagToken(const Token& token) {
  // Inside an upstream word the position must not move, so the tag is interpreted without
  // accounting and its characters are not added.
  if (upstreamWordLength_ != 0) {
    WriteWordPosition(token.sourceLength);
    InterpretTag(token.text, false);
    return;
  }
  uint32_t start = sourcePosition_;
  InterpretTag(token.text, true);
  // The tag's own characters, whatever the rule made of them.
  sourcePosition_ = start + token.sourceLength;
}

void PreParserBase::HandleWordToken(const Token& token) {
  // The previous word's unit has to be closed first, or this token's MsgWord would land in it.
  FlushPendingWord();
  if (token.sourceLength == 1) {
    bool blank = token.text.empty() || (token.text.size() == 1 && IsTokenBlank(token.text[0]));
    if (!blank) {
      WriteWordPosition(1);
      EmitWordText(token.text);
    }
    AdvanceSource(1);
    return;
  }
  // A span the rules read as nothing has no word to report.
  if (!token.text.empty()) WriteWordPosition(token.sourceLength);
  // Moved only after WriteWordPosition, which needs the position where the token starts.
  AdvanceSource(token.sourceLength);
  EmitWordText(token.text);
}

void PreParserBase::HandleExpansionToken(const Token& token) {
  FlushPendingWord();
  // One MsgWord covers the whole source span and goes out with the first piece; the later pieces
  // carry none. Output of blanks only reports no word.
  if (token.text.find_first_not_of(' ') != std::string::npos) WriteWordPosition(token.sourceLength);
  AdvanceSource(token.sourceLength);
  std::string_view text = token.text;
  size_t start = 0;
  while (start <= text.size()) {
    size_t blank = text.find(' ', start);
    std::string_view piece = text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    // Blanks in a row give empty pieces, which are skipped: "a  b" yields two words.
    if (!piece.empty()) {
      FlushPendingWord();
      EmitWordText(piece);
    }
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
}

bool PreParserBase::EndsSentence(const Token& token) {
  // The rule's output decides, not the source character, and only its first character is looked
  // at.
  char first = token.text.empty() ? '\0' : token.text[0];
  if (!IsSentenceEnd(first) && !(longSentence_ && IsClauseEnd(first))) return false;
  // The punctuation word is still pending in `unit_`, so the silence and the end record travel in
  // its unit.
  if (!noSentencePause_) rec::AddS32(unit_, rec::AudioSilence, SentencePause);
  rec::AddEmpty(unit_, rec::MsgSentenceEnd);
  FlushUnit();
  return true;
}

// Inside a word announced upstream, that word's one MsgWord stands for all
// its tokens.
void PreParserBase::WriteWordPosition(uint32_t sourceLength) {
  if (upstreamWordLength_ == 0) {
    rec::AddOffsetLength(unit_, rec::MsgWord, static_cast<int32_t>(sourcePosition_),
                         static_cast<int32_t>(sourceLength));
    return;
  }
  // An upstream word of length 9 at 40, split into three tokens, gets one record with offset 40
  // and length 9 from the first token.
  if (upstreamWordReported_) return;
  rec::AddOffsetLength(unit_, rec::MsgWord, static_cast<int32_t>(sourcePosition_),
                       static_cast<int32_t>(upstreamWordLength_));
  upstreamWordReported_ = true;
}

void PreParserBase::EmitWordText(std::string_view text) {
  // Splits embedded tags from the words around them: "ab~#x#cd" writes the word "ab", interprets
  // "#x#" and leaves "cd" pending. A tag without a closing "#" runs to the end of the text.
  size_t i = 0;
  for (size_t open = text.find("~#"); open != std::string_view::npos; open = text.find("~#", i)) {
    std::string_view before = text.substr(i, open - i);
    if (!before.empty()) {
      AddWord(before);
      FlushUnit();
    }
    size_t close = text.find('#', open + 2);
    size_t end = close == std::string_view::npos ? text.size() : close + 1;
    InterpretTag(text.substr(open + 1, end - open - 1), false);
    i = end;
  }
  std::string_view rest = text.substr(i);
  if (!rest.empty()) {
    AddWord(rest);
    // The last word is not flushed, so that a tag for the previous word or the sentence end can
    // still add records to it.
    wordPending_ = true;
  }
}

void PreParserBase::AddWord(std::string_view text) {
  FlushPendingWord();
  std::string word(text);
  // A part of speech set by a tag is used for one word only: "run" with a pending "N" becomes
  // "run_N".
  if (posPending_) {
    word += '_';
    word += pendingPos_;
    posPending_ = false;
  }
  wordPool_.push_back(std::move(word));
  // The unit refers to this stored text, so its address must hold until the sentence is sent.
  // Appending to a deque does not move its elements; a vector could move them.
  const std::string& stored = wordPool_.back();
  AppendTextReference(unit_, stored.c_str(), static_cast<uint32_t>(stored.size()));
  ++wordsInSentence_;
}

void PreParserBase::InterpretTag(std::string_view tag, bool accounting) {
  const TagResult& result = tags_.Interpret(tag, accounting, sourcePosition_);
  Stream& records = tags_.Records().Info();
  auto appendRecords = [&] {
    if (records.Length() > 0) unit_.AppendInfo(records.Data(), records.Length());
  };
  // The order of flush and append decides which word gets the records: flushing first leaves them
  // waiting for the next word, appending first adds them to the pending one, and flushing on both
  // sides keeps them apart.
  switch (result.placement) {
    case TagPlacement::None:
      break;
    case TagPlacement::NextWord:
      FlushPendingWord();
      appendRecords();
      break;
    case TagPlacement::PreviousWord:
      appendRecords();
      FlushUnit();
      break;
    case TagPlacement::OwnUnit:
      FlushPendingWord();
      appendRecords();
      FlushUnit();
      break;
  }
  // Only settings the tag gave a value for are changed; the others keep theirs.
  if (result.spellMode) spellMode_ = *result.spellMode;
  if (result.noSentencePause) noSentencePause_ = *result.noSentencePause;
  if (result.partOfSpeech) {
    pendingPos_ = *result.partOfSpeech;
    posPending_ = true;
  }
  if (result.voice) {
    // Copied so that the name passed on does not depend on `result` staying unchanged during the
    // call.
    VoiceRequest voice = *result.voice;
    SelectVoiceByName(voice.name.c_str(), voice.gender, voice.age, voice.language);
  }
}

void PreParserBase::AdvanceSource(uint32_t n) {
  // Inside an upstream word the tokens do not count; the closing MsgWord adds the whole length.
  if (upstreamWordLength_ == 0) sourcePosition_ += n;
}

// A unit with neither records nor a word is not written.
void PreParserBase::FlushUnit() {
  // Cleared on every path, so no word counts as pending after a failed write. Such a unit is
  // dropped and not counted towards the sentence's limit.
  wordPending_ = false;
  if (!unit_.HasRecords() && !unit_.HasData()) return;
  if (unit_.FlushUnit(output_))
    ++unitsInSentence_;
  else
    unit_.Discard();
}

void PreParserBase::FlushPendingWord() {
  // Records waiting without a word stay in `unit_`, so that they reach the next word.
  if (wordPending_) FlushUnit();
}

}  // namespace snv
