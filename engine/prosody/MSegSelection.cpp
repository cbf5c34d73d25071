// The selection run of a unit pool: for each pair of neighbouring phones,
// the rule unit of the pair says which units make up the phones around it.
#include "engine/framework/Status.h"
#include "engine/prosody/MSegPool.h"

namespace snv {

namespace {

// One run over the segments of a unit view. A context is a pair (i, j) of
// segments whose phones choose the rule unit; it starts as (i, i + 1) and
// control words widen it to the right (j + 1) or to the left (i - 1).
class SelectionRun {
 public:
  SelectionRun(const CMSegPool& pool, UnitView& view) : pool_(pool), view_(view), count_(view.SegmentCount()) {}

  int Run() {
    lastStatus = StatusOk;
    for (int first = 0; first + 1 < count_; ++first) RunPair(first);
    lastStatus = status_;
    return status_ == StatusOk ? 1 : 0;
  }

 private:
  enum class Next { Done, Restart };

  void RunPair(int first) {
    int i = first;
    int j = first + 1;
    while (RunContext(i, j) == Next::Restart) {
    }
  }

  // The rules of context (i, j) in order; a widening word changes the
  // context and asks for the rules of the new one.
  Next RunContext(int& i, int& j) {
    uint8_t left = view_.Phone(i);
    uint8_t right = view_.Phone(j);
    if (left == 0 || right == 0) return Next::Done;
    const CMSegSegment* rules = Lookup(CMSegPool::RuleUnitClass, right, left);
    if (rules == nullptr) rules = pool_.DefaultRuleUnit();
    if (rules == nullptr) return Next::Done;
    for (RuleWord word : rules->Rules()) {
      if (rule_word::IsWiden(word, rule_word::WidenRight)) {
        if (++j >= count_) return Next::Done;
        return Next::Restart;
      }
      if (rule_word::IsWiden(word, rule_word::WidenLeft)) {
        if (--i < 0) return Next::Done;
        return Next::Restart;
      }
      AddEntryOfWord(word, i, j);
    }
    return Next::Done;
  }

  // A rule word names a unit by class and phones (or context positions)
  // and the segment whose entries it joins.
  void AddEntryOfWord(RuleWord word, int i, int j) {
    int left = rule_word::Left(word);
    int right = rule_word::Right(word);
    int target = 0;
    if ((word & rule_word::LeftIsPosition) != 0 && !PhoneAt(left, i, j, left)) return;
    if ((word & rule_word::RightIsPosition) != 0 && !PhoneAt(right, i, j, right)) return;
    if (!Position(rule_word::Target(word), i, j, target)) return;
    int unitClass = rule_word::UnitClass(word);
    const CMSegSegment* unit = Lookup(unitClass, right, left);
    if (unit == nullptr) return;
    view_.AddEntry(target, static_cast<uint16_t>(unitClass), static_cast<uint16_t>(right),
                   static_cast<uint16_t>(left), static_cast<uint16_t>(rule_word::WeightSteps(word) * 5),
                   unit->Kind() == CMSegSegment::KindVoiced ? 1 : 0);
  }

  // Context position -> segment: 0 the phone before i, 1 i, 2 j, 3 the one
  // after j when the context is a plain pair; positions that fall strictly
  // between i and j of a widened context count from j instead.
  bool Position(int field, int i, int j, int& segment) const {
    segment = field - 1 + i;
    if (i < segment && segment < j) segment = field - 2 + j;
    return segment >= 0 && segment < count_;
  }

  bool PhoneAt(int field, int i, int j, int& phone) const {
    int segment = 0;
    if (!Position(field, i, j, segment)) return false;
    phone = view_.Phone(segment);
    return true;
  }

  const CMSegSegment* Lookup(int unitClass, int right, int left) {
    const CMSegSegment* unit = pool_.FindUnit(unitClass, right, left);
    status_ = lastStatus;
    return unit;
  }

  const CMSegPool& pool_;
  UnitView& view_;
  const int count_;
  int status_ = StatusOk;
};

}  // namespace

int CMSegPool::Run(UnitView& view) { return SelectionRun(*this, view).Run(); }

}  // namespace snv
