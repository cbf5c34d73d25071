#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Markup read leniently, one token at a time: text, start tags (with their
// attributes, values decoded) and end tags. Comments, processing
// instructions and declarations are passed over; CDATA sections are text.
// Whatever does not form a tag, an entity or a section is text as written,
// so that nothing of a malformed document is lost.

namespace sonvel {

struct MarkupAttribute {
  std::u16string name;
  std::u16string value;
};

struct MarkupToken {
  enum class Kind { Text, StartTag, EndTag, End };
  Kind kind = Kind::End;
  // Text: the characters, entities decoded. Tags: the element's name.
  std::u16string text;
  std::vector<MarkupAttribute> attributes;
  bool selfClosing = false;
  // Where the token begins in the document, in UTF-16 units. Text tokens
  // never span an entity: each entity is a text token of its own, so that
  // every character of a text token sits at offset + its index.
  size_t offset = 0;

  // The first attribute of that name, if any.
  std::optional<std::u16string_view> Attribute(std::u16string_view attributeName) const;
};

class MarkupTokens {
 public:
  explicit MarkupTokens(std::u16string_view document) : document_(document) {}

  // The next token; Kind::End at the end of the document.
  MarkupToken Next();

 private:
  bool ReadMarkup(MarkupToken& token);
  bool SkipSection(std::u16string_view open, std::u16string_view close, MarkupToken* textToken);
  bool ReadEndTag(MarkupToken& token);
  bool ReadStartTag(MarkupToken& token);
  bool ReadName(size_t& pos, std::u16string& name) const;
  bool ReadAttributeValue(size_t& pos, std::u16string& value) const;
  void SkipBlanks(size_t& pos) const;
  // An entity at pos: its characters, advancing pos past it.
  std::optional<std::u16string> ReadEntity(size_t& pos) const;
  void ReadText(MarkupToken& token);

  std::u16string_view document_;
  size_t pos_ = 0;
  // Where a section's closing string is known to appear no more, so that a
  // document full of unclosed sections is still read in one pass.
  struct MissingClose {
    std::u16string_view close;
    size_t after;
  };
  std::vector<MissingClose> missingCloses_;
};

}  // namespace sonvel
