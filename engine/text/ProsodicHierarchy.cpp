#include "engine/text/ProsodicHierarchy.h"

#include <algorithm>

#include "engine/text/FeaturePrograms.h"

namespace snv {

namespace {

// A context action is applied again and again while it succeeds, at most
// this often.
constexpr int MaxActionRepeats = 256;

}  // namespace

void ProsodicHierarchy::Level::Resize(size_t units, size_t count) {
  featureCount = count;
  markers.assign(units, 0);
  firstLower.assign(units, 0);
  features.assign(units * count, 0);
}

FeatureSpan ProsodicHierarchy::Level::Span(size_t feature, size_t first, size_t end) {
  if (end <= first) return {nullptr, 0, featureCount};
  return {features.data() + first * featureCount + feature, end - first, featureCount};
}

uint8_t ProsodicHierarchy::Feature(size_t level, size_t unit, size_t feature) const {
  const Level& l = levels_[level];
  return feature < l.featureCount ? l.features[unit * l.featureCount + feature] : 0;
}

void ProsodicHierarchy::Build(const ParserCode& code, const uint8_t* features, size_t words, size_t featureCount,
                              const std::array<uint8_t, pars::MaxOutputPositions>& outputs) {
  levelCount_ = 1 + code.levels.size();
  if (levels_.size() < levelCount_) levels_.resize(levelCount_);
  Level& words0 = levels_[0];
  words0.Resize(words, featureCount);
  words0.outputs = outputs;
  std::copy(features, features + words * featureCount, words0.features.begin());
  for (size_t i = 0; i < words; ++i) words0.firstLower[i] = static_cast<uint32_t>(i);
  for (size_t k = 0; k < code.levels.size(); ++k) ApplyBlock(code.levels[k], k);
  WriteRecords(words);
}

void ProsodicHierarchy::ApplyBlock(const LevelBlock& block, size_t k) {
  MarkGroups(block, levels_[k]);
  MarkersToWords(k);
  BuildGroups(block, k);
  ApplyContextRules(block, k);
}

// Step 1: the marker rules, in order, over all units of the level.
void ProsodicHierarchy::MarkGroups(const LevelBlock& block, Level& level) {
  size_t skipBelow = 0;
  for (size_t i = 0; i < block.markers.size(); ++i) {
    const MarkerRule& rule = block.markers[i];
    if (i < skipBelow || rule.feature >= level.featureCount) continue;
    if (patterns_.MatchMarkers(rule.pattern, level.Span(rule.feature, 0, level.markers.size()), level.markers.data()))
      skipBelow = std::max<size_t>(skipBelow, rule.continuation);
  }
}

// Step 2: a marker that begins a group becomes the index of the group's
// first word.
void ProsodicHierarchy::MarkersToWords(size_t k) {
  Level& level = levels_[k];
  for (size_t i = 0; i < level.markers.size(); ++i) {
    if (k == 0) {
      if (level.markers[i] != 0) level.markers[i] = static_cast<uint32_t>(i);
    } else if (i == 0 || level.markers[i] != 0) {
      level.markers[i] = levels_[k - 1].markers[level.firstLower[i]];
    }
  }
}

// Step 3: one unit of level k + 1 per group of level k, its features from
// the group program and the feature rules.
void ProsodicHierarchy::BuildGroups(const LevelBlock& block, size_t k) {
  Level& level = levels_[k];
  groupStarts_.clear();
  for (size_t i = 0; i < level.markers.size(); ++i)
    if (i == 0 || level.markers[i] != 0) groupStarts_.push_back(i);
  Level& next = levels_[k + 1];
  next.Resize(groupStarts_.size(), block.featureCount);
  next.outputs = OutputPositionsOf(block.group);
  StepValues values{};
  for (size_t g = 0; g < groupStarts_.size(); ++g) {
    const size_t first = groupStarts_[g];
    const size_t end = g + 1 < groupStarts_.size() ? groupStarts_[g + 1] : level.markers.size();
    next.firstLower[g] = static_cast<uint32_t>(first);
    RunProgram(
        block.group,
        [&](uint8_t mode, uint8_t f) {
          return CombineValues(mode, end - first, [&](size_t i) { return Feature(k, first + i, f); });
        },
        values);
    const size_t computed = std::min(block.group.steps.size(), MaxProgramSteps);
    for (size_t f = 0; f < next.featureCount && f < computed; ++f) next.features[g * next.featureCount + f] = values[f];
    size_t skipBelow = 0;
    for (size_t i = 0; i < block.featureRules.size(); ++i) {
      const FeatureRule& rule = block.featureRules[i];
      if (i < skipBelow || rule.feature >= level.featureCount) continue;
      if (!patterns_.Test(rule.pattern, level.Span(rule.feature, first, end))) continue;
      if (rule.position < next.featureCount) next.features[g * next.featureCount + rule.position] = rule.value;
      skipBelow = std::max<size_t>(skipBelow, rule.continuation);
    }
  }
}

// A level's units under group g of level k: the new unit itself on level
// k + 1; below, from the unit that begins with the group's first word up
// to the one that begins with the next group's.
bool ProsodicHierarchy::SpanFor(size_t j, size_t k, size_t group, size_t& first, size_t& end) const {
  if (j == k + 1) {
    first = group;
    end = group + 1;
    return true;
  }
  const std::vector<uint32_t>& markers = levels_[j].markers;
  const uint32_t start = levels_[k].markers[groupStarts_[group]];
  first = 0;
  while (first < markers.size() && markers[first] != start) ++first;
  if (first >= markers.size()) return false;
  end = markers.size();
  if (group + 1 < groupStarts_.size()) {
    const uint32_t next = levels_[k].markers[groupStarts_[group + 1]];
    for (size_t i = first + 1; i < markers.size(); ++i)
      if (markers[i] == next) {
        end = i;
        break;
      }
  }
  return true;
}

// Step 4: the context rules, group by group.
void ProsodicHierarchy::ApplyContextRules(const LevelBlock& block, size_t k) {
  for (size_t g = 0; g < groupStarts_.size(); ++g) {
    size_t skipBelow = 0;
    for (size_t i = 0; i < block.contexts.size(); ++i) {
      const ContextRule& rule = block.contexts[i];
      if (i < skipBelow || rule.conditionLevel == 0 || rule.actionLevel == 0) continue;
      const size_t conditionLevel = rule.conditionLevel - 1u, actionLevel = rule.actionLevel - 1u;
      if (conditionLevel > k + 1 || actionLevel > k + 1) continue;
      Level& condition = levels_[conditionLevel];
      Level& action = levels_[actionLevel];
      if (rule.conditionFeature >= condition.featureCount || rule.actionFeature >= action.featureCount) continue;
      size_t cFirst, cEnd, aFirst, aEnd;
      if (!SpanFor(conditionLevel, k, g, cFirst, cEnd) || !SpanFor(actionLevel, k, g, aFirst, aEnd)) continue;
      if (!patterns_.Test(rule.condition, condition.Span(rule.conditionFeature, cFirst, cEnd))) continue;
      int applied = 0;
      while (applied < MaxActionRepeats &&
             patterns_.Act(rule.action, action.Span(rule.actionFeature, aFirst, aEnd), rule.value))
        ++applied;
      if (applied > 0) skipBelow = std::max<size_t>(skipBelow, rule.continuation);
    }
  }
}

uint32_t ProsodicHierarchy::RecordValue(const Level& level, size_t unit) const {
  uint32_t value = 0;
  for (size_t p = 0; p < level.outputs.size(); ++p) {
    const uint8_t position = level.outputs[p];
    if (position == pars::UnusedPosition || position >= level.featureCount) continue;
    value |= uint32_t{level.features[unit * level.featureCount + position]} << (8 * p);
  }
  return value;
}

// The records: the first word gets all five; after it, level 0 moves on with
// every word and each level above when the unit the level below moved to
// begins a new group.
void ProsodicHierarchy::WriteRecords(size_t words) {
  records_.assign(words, WordRecords{});
  std::array<size_t, HierarchyRecords> numbered{};
  size_t found = 0;
  for (size_t l = 0; l < levelCount_ && found < HierarchyRecords; ++l) {
    const auto& outputs = levels_[l].outputs;
    if (std::any_of(outputs.begin(), outputs.end(), [](uint8_t p) { return p != pars::UnusedPosition; }))
      numbered[found++] = l;
  }
  if (found < HierarchyRecords) return;
  std::vector<size_t>& current = groupStarts_;  // reused: the unit each level stands at
  current.assign(levelCount_, 0);
  std::vector<uint8_t>& moved = moved_;
  moved.assign(levelCount_, 1);
  for (size_t w = 0; w < words; ++w) {
    if (w > 0) {
      current[0] = w;
      for (size_t l = 1; l < levelCount_; ++l) {
        moved[l] = moved[l - 1] && levels_[l - 1].markers[current[l - 1]] != 0;
        if (moved[l] && current[l] + 1 < levels_[l].markers.size()) ++current[l];
      }
    }
    for (size_t r = 0; r < HierarchyRecords; ++r) {
      const size_t l = numbered[r];
      if (!moved[l]) continue;
      records_[w].values[r] = RecordValue(levels_[l], current[l]);
      records_[w].present[r] = true;
    }
  }
}

}  // namespace snv
