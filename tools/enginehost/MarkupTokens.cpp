/*
 * Cuts a document into text and tag tokens in one forward walk. Next tries markup at a "<" and an
 * entity at a "&", and falls back to plain text. The readers advance pos_, or the position passed
 * to them for an entity, only once the whole construct is recognised, so after a failed attempt
 * the same characters come out as text. The document is held as a view, so the caller's text has
 * to outlive the reader.
 */
#include "tools/enginehost/MarkupTokens.h"

namespace sonvel {

namespace {

constexpr std::u16string_view kCommentOpen = u"<!--";
constexpr std::u16string_view kCommentClose = u"-->";
constexpr std::u16string_view kCdataOpen = u"<![CDATA[";
constexpr std::u16string_view kCdataClose = u"]]>";
constexpr std::u16string_view kInstructionOpen = u"<?";
constexpr std::u16string_view kInstructionClose = u"?>";
constexpr std::u16string_view kDeclarationOpen = u"<!";
constexpr std::u16string_view kDeclarationClose = u">";
// Entity names are short; a longer run is no entity.
constexpr size_t kLongestEntity = 12;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Every unit from 0x80 up counts, surrogate halves included, so names with umlauts or in other
// scripts are read whole.
bool IsNameStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}

bool IsNameChar(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }

void AppendCodePoint(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
    return;
  }
  // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, whose upper bits
  // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
  code -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (code >> 10));
  out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

// Takes what follows the "#": "65" and "x41" both give the letter A. An empty or malformed number
// gives nothing, and the reference then stays in the text as written.
std::optional<char32_t> NumericReference(std::u16string_view digits) {
  int base = 10;
  if (!digits.empty() && (digits[0] == u'x' || digits[0] == u'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  char32_t code = 0;
  for (char16_t c : digits) {
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) return std::nullopt;
    code = code * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
    // Tested after each digit, so the next multiplication by at most 16 cannot overflow 32 bits
    // however long the number is.
    if (code > 0x10FFFF) return std::nullopt;
  }
  // Zero and lone surrogates are not characters, and AppendCodePoint would write them out
  // unchecked.
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return code;
}

// XML's five predefined entities, matched with regard to case. Other names, such as nbsp, are not
// decoded.
std::optional<char16_t> NamedReference(std::u16string_view name) {
  struct Named {
    std::u16string_view name;
    char16_t character;
  };
  static constexpr Named kNamed[] = {
      {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''},
  };
  for (const Named& named : kNamed) {
    if (named.name == name) return named.character;
  }
  return std::nullopt;
}

}  // namespace

// The result is a view into this token's own string, so it must not be kept longer than the token.
std::optional<std::u16string_view> MarkupToken::Attribute(std::u16string_view attributeName) const {
  for (const MarkupAttribute& attribute : attributes) {
    if (attribute.name == attributeName) return std::u16string_view(attribute.value);
  }
  return std::nullopt;
}

MarkupToken MarkupTokens::Next() {
  MarkupToken token;
  while (pos_ < document_.size()) {
    token = MarkupToken{};
    token.offset = pos_;
    if (document_[pos_] == u'<' && ReadMarkup(token)) {
      if (token.kind != MarkupToken::Kind::End) return token;
      continue;  // a comment or declaration: nothing to hand on
    }
    if (document_[pos_] == u'&') {
      size_t at = pos_;
      if (std::optional<std::u16string> characters = ReadEntity(at)) {
        token.kind = MarkupToken::Kind::Text;
        token.text = *characters;
        pos_ = at;
        return token;
      }
    }
    ReadText(token);
    return token;
  }
  return MarkupToken{};
}

// Text up to the next "<" or "&", or one such character that began
// nothing.
void MarkupTokens::ReadText(MarkupToken& token) {
  token.kind = MarkupToken::Kind::Text;
  // The first character is taken without a look, which guarantees progress on a "<" or "&" that
  // began nothing: "a & b" becomes "a " and then "& b".
  size_t start = pos_++;
  while (pos_ < document_.size() && document_[pos_] != u'<' && document_[pos_] != u'&') ++pos_;
  token.text = std::u16string(document_.substr(start, pos_ - start));
}

bool MarkupTokens::ReadMarkup(MarkupToken& token) {
  std::u16string_view rest = document_.substr(pos_);
  // Comments and CDATA sections also begin with the declaration's opening, so they have to be
  // tested before it; otherwise they would end at the first ">" inside them.
  if (rest.starts_with(kCommentOpen)) return SkipSection(kCommentOpen, kCommentClose, nullptr);
  if (rest.starts_with(kCdataOpen)) return SkipSection(kCdataOpen, kCdataClose, &token);
  if (rest.starts_with(kInstructionOpen)) return SkipSection(kInstructionOpen, kInstructionClose, nullptr);
  if (rest.starts_with(kDeclarationOpen)) return SkipSection(kDeclarationOpen, kDeclarationClose, nullptr);
  if (rest.starts_with(u"</")) return ReadEndTag(token);
  return ReadStartTag(token);
}

// A section from open to close; a CDATA section's inside becomes the text
// token. False, reading nothing, when the section never closes.
bool MarkupTokens::SkipSection(std::u16string_view open, std::u16string_view close, MarkupToken* textToken) {
  size_t inside = pos_ + open.size();
  for (const MissingClose& missing : missingCloses_) {
    // A search from that earlier position ran to the end in vain, so one that starts there or
    // later cannot succeed. After a failed search from 4, an opening whose inside starts at 54 is
    // refused at once.
    if (missing.close == close && inside >= missing.after) return false;
  }
  size_t end = document_.find(close, inside);
  if (end == std::u16string_view::npos) {
    // The stored view refers to one of the constants at the top, so it stays valid for the
    // reader's whole life.
    missingCloses_.push_back({close, inside});
    return false;
  }
  if (textToken != nullptr) {
    textToken->kind = MarkupToken::Kind::Text;
    textToken->text = std::u16string(document_.substr(inside, end - inside));
    // Moved past the opening so that offset plus index still finds each character: the opening has
    // nine units, so a section at 20 has its text at 29.
    textToken->offset = inside;
  }
  pos_ = end + close.size();
  return true;
}

bool MarkupTokens::ReadEndTag(MarkupToken& token) {
  size_t pos = pos_ + 2;
  std::u16string name;
  if (!ReadName(pos, name)) return false;
  SkipBlanks(pos);
  // Blanks may follow the name, but anything else before the ">", such as an attribute, makes the
  // whole end tag text.
  if (pos >= document_.size() || document_[pos] != u'>') return false;
  token.kind = MarkupToken::Kind::EndTag;
  token.text = std::move(name);
  pos_ = pos + 1;
  return true;
}

bool MarkupTokens::ReadStartTag(MarkupToken& token) {
  size_t pos = pos_ + 1;
  std::u16string name;
  if (!ReadName(pos, name)) return false;
  std::vector<MarkupAttribute> attributes;
  while (true) {
    size_t beforeBlanks = pos;
    SkipBlanks(pos);
    if (pos >= document_.size()) return false;
    if (document_[pos] == u'>') {
      pos += 1;
      break;
    }
    if (document_[pos] == u'/') {
      // The slash counts only directly before the ">"; with a blank between them the tag is
      // malformed and becomes text.
      if (pos + 1 >= document_.size() || document_[pos + 1] != u'>') return false;
      token.selfClosing = true;
      pos += 2;
      break;
    }
    // Attributes stand apart from the name and from each other.
    if (pos == beforeBlanks) return false;
    MarkupAttribute attribute;
    if (!ReadName(pos, attribute.name)) return false;
    SkipBlanks(pos);
    // An attribute without a value is malformed, and so is one without quotes further down; either
    // turns the whole tag into text.
    if (pos >= document_.size() || document_[pos] != u'=') return false;
    ++pos;
    SkipBlanks(pos);
    if (!ReadAttributeValue(pos, attribute.value)) return false;
    attributes.push_back(std::move(attribute));
  }
  token.kind = MarkupToken::Kind::StartTag;
  token.text = std::move(name);
  token.attributes = std::move(attributes);
  pos_ = pos;
  return true;
}

bool MarkupTokens::ReadName(size_t& pos, std::u16string& name) const {
  if (pos >= document_.size() || !IsNameStart(document_[pos])) return false;
  size_t start = pos;
  while (pos < document_.size() && IsNameChar(document_[pos])) ++pos;
  name = std::u16string(document_.substr(start, pos - start));
  return true;
}

// A quoted value; entities inside are decoded, a "<" ends the tag as
// malformed.
bool MarkupTokens::ReadAttributeValue(size_t& pos, std::u16string& value) const {
  if (pos >= document_.size() || (document_[pos] != u'"' && document_[pos] != u'\'')) return false;
  char16_t quote = document_[pos++];
  value.clear();
  while (pos < document_.size() && document_[pos] != quote) {
    char16_t c = document_[pos];
    if (c == u'<') return false;
    if (c == u'&') {
      // On failure pos has not moved, and the "&" is added below like any other character.
      if (std::optional<std::u16string> characters = ReadEntity(pos)) {
        value += *characters;
        continue;
      }
    }
    // A tab or line break written in the value counts as a space. One given as a numeric reference
    // was added above and stays what it is.
    value += IsBlank(c) ? u' ' : c;
    ++pos;
  }
  // The document ended before the closing quote.
  if (pos >= document_.size()) return false;
  ++pos;
  return true;
}

void MarkupTokens::SkipBlanks(size_t& pos) const {
  while (pos < document_.size() && IsBlank(document_[pos])) ++pos;
}

std::optional<std::u16string> MarkupTokens::ReadEntity(size_t& pos) const {
  // Room for a name of twelve units and its semicolon. The short window also means that a text
  // full of bare "&" is not searched to its end for each of them.
  std::u16string_view window = document_.substr(pos + 1, kLongestEntity + 1);
  size_t semicolon = window.find(u';');
  if (semicolon == std::u16string_view::npos) return std::nullopt;
  size_t end = pos + 1 + semicolon;
  std::u16string_view name = document_.substr(pos + 1, end - pos - 1);
  std::u16string characters;
  if (!name.empty() && name[0] == u'#') {
    std::optional<char32_t> code = NumericReference(name.substr(1));
    if (!code) return std::nullopt;
    AppendCodePoint(characters, *code);
  } else if (std::optional<char16_t> character = NamedReference(name)) {
    characters += *character;
  } else {
    return std::nullopt;
  }
  pos = end + 1;
  return characters;
}

}  // namespace sonvel
