#include "spinboxsteps.h"

#include <limits>

namespace Lzk {

const StepTable DefaultQualitySteps{{1, 0.05},
                                    {2, 0.1},
                                    {5, 0.2},
                                    {10, 0.5},
                                    {20, 1},
                                    {50, 2},
                                    {100, 5},
                                    {200, 10},
                                    {500, 20},
                                    {std::numeric_limits<double>::max(), 50}};

const StepTable FrequencySteps{{100, 5},
                               {200, 10},
                               {500, 20},
                               {1000, 50},
                               {2000, 100},
                               {5000, 200},
                               {10000, 500},
                               {std::numeric_limits<double>::max(), 1000}};

double stepFor(const StepTable &table, double value)
{
    for (const auto &[threshold, step] : table) {
        if (threshold > value)
            return step;
    }
    return table.isEmpty() ? 0.0 : table.last().second;
}

} // namespace Lzk
