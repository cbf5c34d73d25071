#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading effect texts. A definition is a list of items, each ended by ";":
//
//   KEY=1:value,$Label=value(comment),value;
//
// with groups written "{" name ":" items "}" (the name is dropped). Before
// it is read, a definition becomes its working text: group names, "}" and
// comments in parentheses are removed. A settings text (one that begins
// with "$") is a list of "$FX=1;", "$KEY=0;" or "$Label=value;".
//
// Every reader here is bounded by the text it is given; no length or
// position read from the text is trusted.

namespace snv::fx {

inline constexpr char SettingsMark = '$';

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The working text of a definition. When rawOffsets is given it receives,
// for every character kept, its offset in `definition`.
std::string WorkingText(std::string_view definition, std::vector<size_t>* rawOffsets = nullptr);

// One item of a working text: [start, end) without its ";". Its key is
// [start, keyEnd): the text up to its first "=" or ":".
struct EffectItem {
  size_t start = 0;
  size_t keyEnd = 0;
  size_t end = 0;
};

// The items of a working text in order; empty items (";;") are skipped.
std::vector<EffectItem> ReadItems(std::string_view text);

// Where `key` stands in the key of the first item whose key holds it, with
// that item; nullopt when no item's key holds it.
struct KeyPlace {
  size_t position = 0;
  EffectItem item;
};
std::optional<KeyPlace> FindItemKey(std::string_view text, std::string_view key);

// The decimal number (sign, digits, point, exponent) at the start of the
// text, after blanks; 0 when the text does not begin with one or it lies
// beyond the range of a double.
double ReadNumber(std::string_view text);
// Whether the whole text, blanks around it aside, is such a number.
bool IsWholeNumber(std::string_view text);

// The fields of one effect's item in a definition, read in order.
class ItemFields {
 public:
  // The enabled flag: present when an "=" follows the key before the first
  // "(", ":" or ";". The span is that of its value.
  struct Flag {
    bool present = false;
    bool enabled = true;
    size_t start = 0;
    size_t end = 0;
  };
  // One value: present when a ":" or "," introduces it inside the item. The
  // label is "$" name "=" or empty; [start, end) is the number's text.
  struct Value {
    bool present = false;
    std::string_view label;
    size_t start = 0;
    size_t end = 0;
    double number = 0.0;
  };

  ItemFields(std::string_view text, const KeyPlace& place);

  Flag ReadFlag() const;
  // The next value after the previous one (at first after the key).
  Value NextValue();

 private:
  size_t FindSeparator(size_t from) const;

  std::string_view text_;
  size_t key_;
  size_t end_;
  size_t position_;
};

// In a settings text: whether `token` ("$KEY=") occurs, and then whether the
// character after it is "1".
std::optional<bool> ReadSwitch(std::string_view text, std::string_view token);
// In a settings text: the number after the first occurrence of `label`, up
// to the next ";".
std::optional<double> ReadLabelledValue(std::string_view text, std::string_view label);

}  // namespace snv::fx
