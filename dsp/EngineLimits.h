#pragma once

namespace larkvane {

// Room in the per-channel memory tables; every derived count stays within it.
constexpr int kMaxStages = 20;
constexpr int kSectionsPerStage = 9;
constexpr int kBandCount = kSectionsPerStage + 1;
constexpr int kPoleTableSize = 37;
constexpr int kParameterCount = 10;

} // namespace larkvane
