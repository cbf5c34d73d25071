#include "engine/signal/effects/SettingsMerge.h"

#include <optional>
#include <vector>

#include "engine/signal/effects/EffectText.h"

namespace snv::fx {

namespace {

constexpr size_t None = std::string_view::npos;

// A place in the working text whose characters [start, end) take the new
// value; an empty span is a place to insert at. `prefix` goes before the
// value.
struct Target {
  size_t start = 0;
  size_t end = 0;
  std::string_view prefix;
};

size_t ValueEnd(std::string_view text, size_t from) {
  size_t end = text.find_first_of("(,:;", from);
  return end == None ? text.size() : end;
}

// Whether the label at `at` begins a value: a ":" or "," comes before it,
// blanks aside.
bool AtValueStart(std::string_view text, size_t at) {
  while (at > 0 && IsBlank(text[at - 1])) --at;
  return at > 0 && (text[at - 1] == ':' || text[at - 1] == ',');
}

std::optional<Target> LabelTarget(std::string_view working, std::string_view label) {
  for (size_t at = working.find(label); at != None; at = working.find(label, at + 1)) {
    if (!AtValueStart(working, at)) continue;
    size_t start = at + label.size();
    return Target{start, ValueEnd(working, start), {}};
  }
  return std::nullopt;
}

std::optional<Target> FlagTarget(std::string_view working, std::string_view key) {
  std::optional<KeyPlace> place = FindItemKey(working, key);
  if (!place) return std::nullopt;
  ItemFields::Flag flag = ItemFields(working, *place).ReadFlag();
  if (flag.present) return Target{flag.start, flag.end, {}};
  size_t after = place->position + key.size();
  return Target{after, after, "="};
}

// Puts one setting into the definition.
std::string Merge(std::string_view definition, std::string_view head, std::string_view value) {
  std::vector<size_t> raw;
  std::string working = WorkingText(definition, &raw);
  std::optional<Target> target = head[0] == SettingsMark ? LabelTarget(working, head)
                                                         : FlagTarget(working, head.substr(0, head.size() - 1));
  if (!target || target->start == 0) return std::string(definition);
  // Back to the definition as written: a span covers its first to its last
  // character, an insertion goes right after the character before it.
  size_t rawStart = target->end > target->start ? raw[target->start] : raw[target->start - 1] + 1;
  size_t rawEnd = target->end > target->start ? raw[target->end - 1] + 1 : rawStart;
  std::string merged(definition.substr(0, rawStart));
  merged += target->prefix;
  merged += value;
  merged += definition.substr(rawEnd);
  return merged;
}

}  // namespace

std::string MergeSettings(std::string_view definition, std::string_view settings) {
  std::string merged(definition);
  size_t start = 0;
  while (start < settings.size()) {
    size_t end = settings.find(';', start);
    if (end == None) end = settings.size();
    std::string_view token = settings.substr(start, end - start);
    start = end + 1;
    size_t equals = token.find('=');
    if (equals == None || equals == 0) continue;
    merged = Merge(merged, token.substr(0, equals + 1), token.substr(equals + 1));
  }
  return merged;
}

}  // namespace snv::fx
