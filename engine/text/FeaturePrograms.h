#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/text/ParserCode.h"

// Running the step programs of CODE. Each step yields one byte; a feature
// step reads feature `operand` of the records (a reading's CELL record, the
// records of a compound's morphs, the units of a group) and combines them
// as its masked opcode says. A table index beyond its table, and a step
// that refers to itself or a later step, yield 0.

namespace snv {

inline constexpr size_t MaxProgramSteps = 256;
using StepValues = std::array<uint8_t, MaxProgramSteps>;

// Combines the values value(0) ... value(count - 1) as the mode says.
template <class Value>
uint8_t CombineValues(uint8_t mode, size_t count, const Value& value) {
  if (count == 0) return 0;
  switch (mode) {
    case pars::CombineLast: return value(count - 1);
    case pars::CombineFirst: return value(0);
    case pars::CombineAnd: {
      uint8_t all = 0xFF;
      for (size_t i = 0; i < count; ++i) all &= value(i);
      return all;
    }
    case pars::CombineLastNonzero:
      for (size_t i = count; i-- > 0;)
        if (uint8_t v = value(i)) return v;
      return 0;
    case pars::CombineFirstNonzero:
      for (size_t i = 0; i < count; ++i)
        if (uint8_t v = value(i)) return v;
      return 0;
    case pars::CombineAndNonzero: {
      uint8_t all = 0xFF;
      bool any = false;
      for (size_t i = 0; i < count; ++i)
        if (uint8_t v = value(i)) {
          all &= v;
          any = true;
        }
      return any ? all : 0;
    }
    default: {  // CombineOr, CombineOrAlso
      uint8_t any = 0;
      for (size_t i = 0; i < count; ++i) any |= value(i);
      return any;
    }
  }
}

uint8_t TableValue(const ProgramStep& step, const StepValues& values, size_t current);

// Runs the program; `feature(mode, operand)` answers the feature steps.
template <class Feature>
void RunProgram(const FeatureProgram& program, const Feature& feature, StepValues& values) {
  const size_t steps = program.steps.size() < MaxProgramSteps ? program.steps.size() : MaxProgramSteps;
  for (size_t i = 0; i < steps; ++i) {
    const ProgramStep& step = program.steps[i];
    if (step.IsFeature()) {
      values[i] = feature(step.Op(), step.operand);
    } else if (step.Op() == pars::OpConstant) {
      values[i] = step.operand;
    } else {
      values[i] = TableValue(step, values, i);
    }
  }
}

// The 32-bit category: the values of the steps marked for it, in order,
// the first in the low byte (at most four).
uint32_t CategoryOf(const FeatureProgram& program, const StepValues& values);

// The steps marked as output positions (at most four), 255 where unused.
std::array<uint8_t, pars::MaxOutputPositions> OutputPositionsOf(const FeatureProgram& program);

}  // namespace snv
