/*
 * Assembles the pool in one pass of a helper object that lives for a single BuildPool call. The
 * recorded halves go in first, and a map remembers the slot of each. The half tables are then
 * filled with slots from that map, and the rule table with slots of rule units that are created as
 * new weight pairs turn up. All tables share one layout: the row is the left phone, the column the
 * right phone, both by position in the phone table's code list.
 */
#include "voices/german/sound/PoolBuilder.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/framework/Phonemes.h"
#include "engine/framework/Status.h"
#include "voices/german/acoustics/UnitFiles.h"
#include "voices/german/sound/HalfShares.h"
#include "voices/german/sound/NearestHalves.h"

namespace german {

namespace {

using snv::CMSegSegment;
using snv::CpcmMSegPool;
using snv::CpcmMSegSegment;
using snv::IndexTable;

// Context positions of a rule word: the pair's left and right phone.
constexpr uint8_t PairLeft = 1;
constexpr uint8_t PairRight = 2;

class PoolBuild {
 public:
  // Checked before anything is built, because NearestHalves would put a phone without features at
  // the far distance from every other phone and pick its substitutes almost blindly.
  PoolBuild(const std::vector<HalfUnit>& units, const PhoneTable& phones, const PhoneFeatures& features)
      : units_(units), phones_(phones), features_(features), codes_(phones.Codes()) {
    for (uint8_t code : codes_)
      if (!features.Has(code)) throw std::runtime_error(std::string("no features for the phone ") + snv::SampaOf(code));
  }

  // PutRecordedUnits must run before FillHalfTables, which looks up the slots it notes. An object
  // serves one call: the pool is moved out at the end and recorded_ is not cleared.
  snv::ModelPtr<CpcmMSegPool> Build(const PoolSettings& settings) {
    pool_.reset(new CpcmMSegPool());
    pool_->Prepare(&CpcmMSegSegment::classRecord, nullptr, nullptr);
    SetHeader(settings);
    PutRecordedUnits();
    FillHalfTables();
    PutRuleUnits();
    SetDefaultRules();
    return std::move(pool_);
  }

 private:
  void SetHeader(const PoolSettings& settings) {
    snv::PoolHeader& header = pool_->Header();
    header.uuid = settings.uuid;
    header.name = settings.name;
    std::copy_n("0100", 4, header.version);
    pool_->Defaults() = settings.defaults;
  }

  // The new unit takes the slot that UnitCount gave before the call; callers that need the slot
  // read the count first.
  CMSegSegment& NewUnit(uint16_t kind) {
    const size_t slot = pool_->UnitCount();
    pool_->SetUnitCount(slot + 1);
    CMSegSegment* unit = pool_->CreateUnit();
    if (unit == nullptr || !pool_->PutUnit(slot, unit)) throw std::runtime_error("no memory for a unit");
    unit->SetKind(kind);
    return *unit;
  }

  void PutRecordedUnits() {
    for (const HalfUnit& half : units_) {
      const HalfKey key{half.unitClass, half.left, half.right};
      // Duplicates are dropped by class, left and right phone, so the order of the units decides
      // which recording is used.
      if (recorded_.count(key)) continue;  // the first recording of a half serves
      recorded_[key] = static_cast<uint16_t>(pool_->UnitCount());
      auto& unit = static_cast<CpcmMSegSegment&>(NewUnit(half.kind == UnitKind::Voiced ? CMSegSegment::KindVoiced
                                                                                        : CMSegSegment::KindUnvoiced));
      SetSamples(unit, half);
    }
  }

  // Writes each sample as two bytes, low byte first: -2 is 0xFFFE and becomes FE, FF. The cast to
  // unsigned before the shift keeps the sign out of the high byte.
  static void SetSamples(CpcmMSegSegment& unit, const HalfUnit& half) {
    std::vector<uint8_t> bytes;
    bytes.reserve(half.samples.size() * 2);
    for (int16_t sample : half.samples) {
      bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
      bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(sample) >> 8) & 0xFF));
    }
    const std::string name = UnitName(half);
    if (!unit.SetSamples(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint16_t>(half.sampleRate),
                         snv::Linear16))
      throw std::runtime_error(name + ": the samples do not fit a segment (status " +
                               std::to_string(snv::lastStatus) + ")");
    if (!unit.SetMarks(half.marks)) throw std::runtime_error(name + ": marks outside the samples");
    snv::PcmSegmentHints& hints = unit.Hints();
    hints.splitA = half.splitA;
    hints.splitB = half.splitB;
    hints.fitAnchor = half.fitAnchor;
    hints.stretchAnchor = half.stretchAnchor;
    hints.flags = half.flags;
  }

  // Every phone of the set has a column and a row of its own, in code order.
  void FillHalfTables() {
    std::vector<HalfKey> recorded;
    for (const auto& [key, slot] : recorded_) recorded.push_back(key);
    // Throws std::logic_error from Serving if one of the two classes has no recorded half.
    NearestHalves nearest(features_, recorded);
    for (uint16_t unitClass = 0; unitClass < 2; ++unitClass) {
      IndexTable& table = SquareTable(unitClass);
      for (size_t row = 0; row < codes_.size(); ++row)
        for (size_t column = 0; column < codes_.size(); ++column) {
          const HalfKey serving = nearest.Serving({unitClass, codes_[row], codes_[column]});
          // The lookup cannot miss, since Serving returns one of the keys it was built from. The
          // matrix runs row by row: with 40 phones, row 2 and column 3 are cell 83. Several cells
          // may name the same unit.
          table.matrix[row * codes_.size() + column] = recorded_.at(serving);
        }
    }
  }

  // Replaces the table of a class with an empty one of one row and one column per phone, and maps
  // each phone code to the same index on both sides. The caller must fill the matrix.
  IndexTable& SquareTable(int unitClass) {
    IndexTable& table = pool_->Table(unitClass);
    table = IndexTable();
    const auto size = static_cast<uint16_t>(codes_.size());
    table.Resize(size, size);
    for (size_t i = 0; i < codes_.size(); ++i) {
      table.rightMap[codes_[i]] = static_cast<uint8_t>(i);
      table.leftMap[codes_[i]] = static_cast<uint8_t>(i);
    }
    return table;
  }

  // One rule unit per (left phone's outgoing share, right phone's incoming
  // share); every pair points at the one of its phones' classes.
  void PutRuleUnits() {
    // A class without recorded halves in both directions is absent here and falls back to 50 and
    // 50.
    const std::map<PhoneClass, HalfShares> shares = SharesByClass(units_, phones_);
    auto sharesOf = [&](uint8_t code) {
      auto it = shares.find(phones_.ClassOf(code));
      return it == shares.end() ? HalfShares{} : it->second;
    };
    std::map<std::pair<int, int>, uint16_t> ruleUnits;
    IndexTable& table = SquareTable(CpcmMSegPool::RuleUnitClass);
    for (size_t row = 0; row < codes_.size(); ++row)
      for (size_t column = 0; column < codes_.size(); ++column) {
        // The weights belong to two different phones, so they need not sum to 100: a left phone
        // with 40 out and a right phone with 50 in give (40, 50). Pairs with equal weights share
        // one rule unit.
        const std::pair<int, int> weights{sharesOf(codes_[row]).out, sharesOf(codes_[column]).in};
        auto it = ruleUnits.find(weights);
        if (it == ruleUnits.end()) {
          // The slot is noted before NewUnit raises the count.
          it = ruleUnits.emplace(weights, static_cast<uint16_t>(pool_->UnitCount())).first;
          CMSegSegment& unit = NewUnit(CMSegSegment::KindRuleList);
          unit.Rules() = {UseHalfRule(0, weights.first), UseHalfRule(1, weights.second)};
        }
        table.matrix[row * codes_.size() + column] = it->second;
      }
  }

  // For phones outside the set: both halves with equal shares.
  void SetDefaultRules() {
    // Created directly and not through NewUnit, so that it is handed over as the default and not
    // put into a numbered slot.
    CMSegSegment* rules = pool_->CreateUnit();
    if (rules == nullptr) throw std::runtime_error("no memory for the default rule unit");
    rules->Rules() = {UseHalfRule(0, 50), UseHalfRule(1, 50)};
    pool_->SetDefaultRuleUnit(rules);
  }

  const std::vector<HalfUnit>& units_;
  const PhoneTable& phones_;
  const PhoneFeatures& features_;
  // A phone's position in this list is its row and column in every table laid out by SquareTable.
  const std::vector<uint8_t> codes_;
  std::map<HalfKey, uint16_t> recorded_;
  snv::ModelPtr<CpcmMSegPool> pool_;
};

}  // namespace

// Packs the fields of one rule word. The weight is stored in steps, so it should be a multiple of
// 5: 40 percent becomes 8, while 43 would also become 8. The low 16 bits hold the two context
// positions, right above left, which gives 0x0201.
snv::RuleWord UseHalfRule(int unitClass, int weightPercent) {
  namespace rw = snv::rule_word;
  const int target = unitClass == 0 ? PairLeft : PairRight;
  return static_cast<snv::RuleWord>(unitClass) << rw::ClassShift |
         static_cast<snv::RuleWord>(weightPercent / HalfShares::Step) << rw::WeightShift |
         static_cast<snv::RuleWord>(target) << rw::TargetShift | rw::LeftIsPosition | rw::RightIsPosition |
         snv::RuleWord{PairRight} << 8 | PairLeft;
}

snv::ModelPtr<snv::CpcmMSegPool> BuildPool(const std::vector<HalfUnit>& units, const PhoneTable& phones,
                                           const PhoneFeatures& features, const PoolSettings& settings) {
  return PoolBuild(units, phones, features).Build(settings);
}

}  // namespace german
