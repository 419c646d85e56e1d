#pragma once

#include <cstdint>

namespace serial {

// The two line rates the machines run at (8N1): the ZK-7 at kLowBaudRate,
// every other model at kHighBaudRate; job::BaudRateOf says which a model
// takes. A new port table sends at kLowBaudRate until the main window or
// velmora-job sets the model's rate.
inline constexpr std::int32_t kLowBaudRate = 19200;
inline constexpr std::int32_t kHighBaudRate = 115200;

} // namespace serial
