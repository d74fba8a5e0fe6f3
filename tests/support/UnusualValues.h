#pragma once

// Values and indexes no host should send, for the instance tests and the host tests alike.

#include "dsp/ParameterIndex.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace larkvane::test {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Stored parameter values whose display text must still be short, readable and within the
// host's 8 characters.
constexpr float kUnusualParameterValues[] = {0.0f,
                                             -0.0f,
                                             1.0f,
                                             0.999999f,
                                             0.123456789f,
                                             1e-30f,
                                             -1e-30f,
                                             1e-45f,
                                             -1e-45f,
                                             std::numeric_limits<float>::denorm_min(),
                                             12345678.0f,
                                             9999999.0f,
                                             1e7f,
                                             -999999.0f,
                                             -1e6f,
                                             1e30f,
                                             -1e30f,
                                             3.0e20f,
                                             -123456789.0f,
                                             3.4e38f,
                                             -3.4e38f,
                                             std::numeric_limits<float>::max(),
                                             -std::numeric_limits<float>::max(),
                                             kInfinity,
                                             -kInfinity,
                                             std::numeric_limits<float>::quiet_NaN(),
                                             -std::numeric_limits<float>::quiet_NaN()};

// Parameter indexes outside the table: they read as 0, change nothing and get no text.
constexpr int32_t kInvalidParameterIndexes[] = {-1, kParameterCount, kParameterCount + 1,
                                                std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()};

// Program names as sent and as kept: at most 24 characters.
struct ProgramNameCase {
    std::string sent, kept;
};
inline std::vector<ProgramNameCase> programNameCases() {
    std::string longName(300, 'n');
    longName[0] = 'A';
    return {
        {"", ""},
        {"Crunch", "Crunch"},
        {std::string(24, 'a'), std::string(24, 'a')},
        {std::string(25, 'b'), std::string(24, 'b')},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"},
        {longName, "A" + std::string(23, 'n')},
    };
}

} // namespace larkvane::test
