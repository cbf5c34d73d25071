/*
 * Turns an SSML document into passages, each a fragment list with the voice request it is to be
 * spoken in. Tokens drive a stack of scopes: a start tag copies the top scope, changes the copy
 * and pushes it, so settings pass inwards and end with their element. Text goes to the last
 * passage in the top scope's state. Whether a sentence is still open is tracked across scopes and
 * passages, so that paragraph and voice changes can supply a missing full stop. Source offsets
 * count UTF-16 units of the document.
 */
#include "tools/enginehost/SsmlReader.h"

#include <optional>

#include "engine/framework/Phonemes.h"
#include "tools/enginehost/LanguageTags.h"
#include "tools/enginehost/MarkupTokens.h"
#include "tools/enginehost/SsmlValues.h"
#include "tools/enginehost/Utf16.h"

namespace sonvel {

namespace {

// Deeper elements are read as if their tags were not there: nothing real
// nests this deep, and a bounded stack keeps end tags cheap to match.
constexpr size_t kDeepestNesting = 256;
// A paragraph ends with this pause on top of the sentence's own.
constexpr ULONG kParagraphPauseMs = 250;

// How the text inside an element is treated. Replaced drops it, either because something was
// spoken in its place or because it is not meant to be heard. Nested scopes inherit it and no
// element lifts it.
enum class Content { Spoken, SpelledOut, Replaced };

struct Scope {
  std::u16string element;
  SPVSTATE state{};
  Content content = Content::Spoken;
  VoiceRequest voice;
};

std::string Narrow(std::u16string_view text) { return Utf8FromUtf16(text.data(), text.size()); }

bool IsSentenceEnd(char16_t c) { return c == u'.' || c == u'!' || c == u'?'; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

std::string AgeClass(std::u16string_view years) {
  std::string text = Narrow(years);
  // At most three digits are let through, so std::stoi can neither throw nor overflow. "12" gives
  // Child, "13" Teen, "20" Adult and "60" Senior, while "old" or "-5" gives an empty string.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 3) return {};
  int age = std::stoi(text);
  if (age < 13) return "Child";
  if (age < 20) return "Teen";
  if (age < 60) return "Adult";
  return "Senior";
}

std::string GenderWord(std::u16string_view gender) {
  if (gender == u"male") return "Male";
  if (gender == u"female") return "Female";
  return {};
}

class SsmlReader {
 public:
  SsmlReader(std::u16string_view document, const SPVSTATE& base) : document_(document), base_(base) {
    // The bottom scope has no element name and is never closed, and there is a passage from the
    // start, so Top() and Fragments() have something to refer to throughout.
    scopes_.push_back(Scope{u"", base, Content::Spoken, {}});
    passages_.emplace_back();
  }

  std::vector<SsmlPassage> Read() {
    MarkupTokens tokens(document_);
    for (MarkupToken token = tokens.Next(); token.kind != MarkupToken::Kind::End; token = tokens.Next()) {
      switch (token.kind) {
        case MarkupToken::Kind::Text: OnText(token.text, token.offset); break;
        case MarkupToken::Kind::StartTag: OnStartTag(token); break;
        case MarkupToken::Kind::EndTag: OnEndTag(token); break;
        case MarkupToken::Kind::End: break;
      }
    }
    // Elements still open at the end are closed as if their end tags stood there, so a last
    // paragraph without one still gets its full stop and pause.
    CloseScopesAbove(0, static_cast<ULONG>(document_.size()));
    // A voice that ended with the document leaves nothing to speak after it.
    if (passages_.size() > 1 && passages_.back().fragments.Empty()) passages_.pop_back();
    // Moves the result out, so a reader serves for a single Read.
    return std::move(passages_);
  }

 private:
  Scope& Top() { return scopes_.back(); }
  FragmentList& Fragments() { return passages_.back().fragments; }

  void OnText(std::u16string text, size_t offset) {
    const Scope& scope = Top();
    if (scope.content == Content::Replaced) return;
    // Line breaks are blanks in markup; one for one, so offsets hold.
    for (char16_t& c : text) {
      if (IsBlank(c)) c = u' ';
    }
    Speak(scope, text, offset);
  }

  void Speak(const Scope& scope, std::u16string_view text, size_t offset) {
    if (scope.content == Content::SpelledOut) {
      Fragments().AddSpellOut(scope.state, text, static_cast<ULONG>(offset));
    } else {
      Fragments().AddText(scope.state, text, static_cast<ULONG>(offset));
    }
    // The last character that is not blank decides: "Gut! " leaves the sentence closed, "Gut"
    // leaves it open, and so does a bracket or quote after the full stop.
    for (char16_t c : text) {
      if (IsBlank(c)) continue;
      sentenceOpen_ = !IsSentenceEnd(c);
    }
  }

  void OnStartTag(const MarkupToken& tag) {
    // The base scope is on the stack too, so 256 elements can be open. A start tag beyond that has
    // no effect at all, marks and pauses included.
    if (scopes_.size() > kDeepestNesting) return;
    Scope scope = Top();
    scope.element = tag.text;
    if (std::optional<std::u16string_view> language = tag.Attribute(u"xml:lang")) {
      // A language outside the table keeps the inherited identifier.
      if (std::optional<LANGID> id = LanguageIdOfTag(Narrow(*language))) scope.state.LangID = *id;
    }
    const std::u16string& name = tag.text;
    ULONG offset = static_cast<ULONG>(tag.offset);
    if (name == u"mark") {
      Mark(scope, tag, offset);
    } else if (name == u"break") {
      Break(scope, tag, offset);
    } else if (name == u"prosody") {
      Prosody(scope, tag);
    } else if (name == u"say-as") {
      SayAs(scope, tag);
    } else if (name == u"phoneme") {
      Phoneme(scope, tag, offset);
    } else if (name == u"sub") {
      Substitute(scope, tag, offset);
    } else if (name == u"emphasis") {
      std::u16string_view level = tag.Attribute(u"level").value_or(u"moderate");
      // There are only two degrees here: "none" and "reduced" give 0, while "moderate", "strong",
      // any other word or no level at all gives 1.
      scope.state.EmphAdj = level == u"none" || level == u"reduced" ? 0 : 1;
    } else if (name == u"s" || name == u"p") {
      // Runs before the new scope is pushed, so the full stop is spoken in the state of the text
      // it ends.
      EndSentence(offset);
    } else if (name == u"voice") {
      Voice(scope, tag, offset);
    } else if (name == u"desc" || name == u"meta" || name == u"metadata" || name == u"lexicon") {
      scope.content = Content::Replaced;
    }
    if (!tag.selfClosing) scopes_.push_back(std::move(scope));
  }

  void OnEndTag(const MarkupToken& tag) {
    // An end tag closes the innermost open element of its name and all
    // inside it; one that closes nothing is passed over.
    for (size_t i = scopes_.size(); i-- > 1;) {
      if (scopes_[i].element == tag.text) {
        // The scope at i has to go as well, and the call keeps the indexes up to its argument.
        // With base, p and s open, an end tag for p is found at 1, so 0 is passed and s is closed
        // first, then p.
        CloseScopesAbove(i - 1, static_cast<ULONG>(tag.offset));
        return;
      }
    }
  }

  void CloseScopesAbove(size_t keep, ULONG offset) {
    while (scopes_.size() > keep + 1) {
      // Taken off first, so that Top() is the enclosing scope below: the full stop, the pause and
      // the voice that resumes are all taken from there.
      Scope closed = std::move(scopes_.back());
      scopes_.pop_back();
      // Comes before the pause, so that the silence follows a finished sentence. When an s closes
      // just inside its p, the second call finds the sentence ended and adds nothing.
      if (closed.element == u"s" || closed.element == u"p") EndSentence(offset);
      if (closed.element == u"p" && Top().content != Content::Replaced) {
        Fragments().AddSilence(Top().state, kParagraphPauseMs, offset);
      }
      if (closed.element == u"voice") UseVoice(Top().voice, offset);
    }
  }

  void Mark(const Scope& scope, const MarkupToken& tag, ULONG offset) {
    std::optional<std::u16string_view> name = tag.Attribute(u"name");
    if (!name || scope.content == Content::Replaced) return;
    Fragments().AddBookmark(scope.state, *name, offset);
  }

  void Break(const Scope& scope, const MarkupToken& tag, ULONG offset) {
    if (scope.content == Content::Replaced) return;
    std::optional<ULONG> ms = BreakMilliseconds(tag.Attribute(u"time"), tag.Attribute(u"strength"));
    if (ms && *ms > 0) Fragments().AddSilence(scope.state, *ms, offset);
  }

  void Prosody(Scope& scope, const MarkupToken& tag) {
    SPVSTATE& state = scope.state;
    if (std::optional<std::u16string_view> rate = tag.Attribute(u"rate")) {
      // Each helper gets the inherited setting and the document's base setting; where it returns
      // nothing, the inherited one stays.
      state.RateAdj = RateAdjustment(*rate, state.RateAdj, base_.RateAdj).value_or(state.RateAdj);
    }
    if (std::optional<std::u16string_view> pitch = tag.Attribute(u"pitch")) {
      LONG& middle = state.PitchAdj.MiddleAdj;
      middle = PitchAdjustment(*pitch, middle, base_.PitchAdj.MiddleAdj).value_or(middle);
    }
    if (std::optional<std::u16string_view> volume = tag.Attribute(u"volume")) {
      state.Volume = VolumeLevel(*volume, state.Volume, base_.Volume).value_or(state.Volume);
    }
  }

  void SayAs(Scope& scope, const MarkupToken& tag) {
    std::u16string_view kind = tag.Attribute(u"interpret-as").value_or(u"");
    bool spell = kind == u"characters" || kind == u"spell-out" || kind == u"letters";
    // Only Spoken gives way, so a say-as inside a replaced element does not bring its text back.
    if (spell && scope.content == Content::Spoken) scope.content = Content::SpelledOut;
  }

  // SAMPA as the engine's phonemes; another alphabet, or SAMPA the engine
  // does not know, leaves the text to be read.
  void Phoneme(Scope& scope, const MarkupToken& tag, ULONG offset) {
    if (scope.content == Content::Replaced) return;
    std::u16string_view alphabet = tag.Attribute(u"alphabet").value_or(u"x-sampa");
    if (alphabet != u"x-sampa" && alphabet != u"sampa") return;
    std::optional<std::u16string_view> ph = tag.Attribute(u"ph");
    if (!ph || ph->empty()) return;
    // Blanks only keep the symbols apart.
    std::string sampa;
    for (char c : Narrow(*ph)) {
      if (!IsBlank(static_cast<char16_t>(c))) sampa += c;
    }
    std::optional<std::vector<uint8_t>> codes = snv::SampaToCodes(sampa);
    if (!codes || codes->empty()) return;
    Fragments().AddPronounce(scope.state, *codes, {}, offset);
    scope.content = Content::Replaced;
  }

  void Substitute(Scope& scope, const MarkupToken& tag, ULONG offset) {
    std::optional<std::u16string_view> alias = tag.Attribute(u"alias");
    if (!alias || scope.content == Content::Replaced) return;
    // Spoken before the scope is marked as replaced, and so spelled out if the surroundings are.
    // The whole alias is reported from the tag's start, since its characters have no running text
    // of their own in the document.
    Speak(scope, *alias, offset);
    scope.content = Content::Replaced;
  }

  void Voice(Scope& scope, const MarkupToken& tag, ULONG offset) {
    // Starts from the enclosing request, so an element that gives only a gender keeps the outer
    // name and age.
    VoiceRequest request = scope.voice;
    if (std::optional<std::u16string_view> name = tag.Attribute(u"name")) request.name = Narrow(*name);
    // An unknown word gives an empty string, which clears the inherited gender instead of keeping
    // it; an unusable age does the same.
    if (std::optional<std::u16string_view> gender = tag.Attribute(u"gender")) request.gender = GenderWord(*gender);
    if (std::optional<std::u16string_view> age = tag.Attribute(u"age")) request.age = AgeClass(*age);
    scope.voice = request;
    UseVoice(request, offset);
  }

  // Text before a sentence boundary that lacks its final punctuation gets
  // a full stop, so that the engine ends the sentence there.
  void EndSentence(ULONG offset) {
    if (!sentenceOpen_ || Top().content == Content::Replaced) return;
    // Placed at the tag's offset, so it usually joins the text before it: "Hallo" at 3 ends at 8,
    // and with the end tag at 8 and an equal state the fragment becomes "Hallo.".
    Fragments().AddText(Top().state, u".", offset);
    sentenceOpen_ = false;
  }

  // Another voice speaks in a passage of its own, from a sentence start.
  void UseVoice(const VoiceRequest& voice, ULONG offset) {
    // Also covers a voice element that asks for nothing new, and the return to an outer voice that
    // is the same: the passage simply goes on.
    if (passages_.back().voice == voice) return;
    if (!passages_.back().fragments.Empty()) {
      // Has to come before the new passage is added, or the full stop would be spoken by the next
      // voice. A passage that is still empty is given the new voice instead, so none is left
      // without content.
      EndSentence(offset);
      passages_.emplace_back();
    }
    passages_.back().voice = voice;
  }

  std::u16string_view document_;
  SPVSTATE base_;
  std::vector<Scope> scopes_;
  std::vector<SsmlPassage> passages_;
  // Starts out false, so a paragraph at the very beginning does not produce a lone full stop.
  bool sentenceOpen_ = false;
};

}  // namespace

std::vector<SsmlPassage> ReadSsml(std::u16string_view document, const SPVSTATE& base) {
  return SsmlReader(document, base).Read();
}

}  // namespace sonvel
