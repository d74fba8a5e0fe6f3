#pragma once

namespace larkvane {

// Room in the per-channel memory tables; every derived count stays within it.
constexpr int kMaxStages = 20;
constexpr int kSectionsPerStage = 9;
constexpr int kBandCount = kSectionsPerStage + 1;
// A cascade's pole bound is its coefficient × 32 + 3, so with parameters in 0..1 it runs 3 to 35
// poles; the tables hold 37, as the engine's memory layout has always had them, and a bound
// beyond them (a parameter above 1) runs 37.
constexpr int kPoleTableSize = 37;
constexpr int kParameterCount = 10;

} // namespace larkvane
