#pragma once

#include <QList>

#include <utility>

namespace Lzk {

// (threshold, step) pairs: a value takes the step of the first threshold above it.
using StepTable = QList<std::pair<double, double>>;

extern const StepTable DefaultQualitySteps;
extern const StepTable FrequencySteps;

// 0 for an empty table.
double stepFor(const StepTable &table, double value);

} // namespace Lzk
