/*
 * Evaluates the steps of a feature program that depend on earlier steps, and gathers the results.
 * RunProgram calls TableValue while filling the step values in order; CategoryOf needs those
 * values complete, while OutputPositionsOf looks at the program alone.
 */
#include "engine/text/FeaturePrograms.h"

namespace snv {

namespace {

// Values from the current step on have not been written in this run yet, so they must not be read.
uint8_t StepValue(const StepValues& values, size_t step, size_t current) { return step < current ? values[step] : 0; }

}  // namespace

uint8_t TableValue(const ProgramStep& step, const StepValues& values, size_t current) {
  switch (step.Op()) {
    case pars::OpStep: return StepValue(values, step.operand, current);
    case pars::OpTable: {
      const size_t index = StepValue(values, step.operand, current);
      return index < step.table.size() ? step.table[index] : 0;
    }
    case pars::OpTable2: {
      // The table is stored row by row: with 4 columns, row 2 and column 3 give index 11.
      const size_t index =
          StepValue(values, step.operand2, current) + size_t{step.columns} * StepValue(values, step.operand, current);
      return index < step.table.size() ? step.table[index] : 0;
    }
    default: return 0;
  }
}

uint32_t CategoryOf(const FeatureProgram& program, const StepValues& values) {
  uint32_t category = 0;
  size_t taken = 0;
  for (size_t i = 0; i < program.steps.size() && i < MaxProgramSteps && taken < pars::MaxCategorySteps; ++i) {
    if (!program.steps[i].ForCategory()) continue;
    // Marked steps with values 0x12 and 0x34 give 0x3412.
    category |= uint32_t{values[i]} << (8 * taken);
    ++taken;
  }
  return category;
}

std::array<uint8_t, pars::MaxOutputPositions> OutputPositionsOf(const FeatureProgram& program) {
  std::array<uint8_t, pars::MaxOutputPositions> positions;
  positions.fill(pars::UnusedPosition);
  size_t taken = 0;
  for (size_t i = 0; i < program.steps.size() && i < MaxProgramSteps && taken < positions.size(); ++i)
    if (program.steps[i].IsOutput()) positions[taken++] = static_cast<uint8_t>(i);
  return positions;
}

}  // namespace snv
