#pragma once

#include <chrono>

// Timing of the control connection; the application's Config takes its values from here.
namespace Lzk::PulseTiming {

inline constexpr std::chrono::milliseconds pulsePeriod{3000};
// Sent with every pulse; travels as an unsigned 16-bit number of ms.
inline constexpr std::chrono::milliseconds connectionTimeout{7000};
inline constexpr std::chrono::milliseconds monitoringPeriod{100};

} // namespace Lzk::PulseTiming
