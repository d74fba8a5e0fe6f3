#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace larkvane::crossmachine {

// What one case renders. Everything it feeds the plug-in is made from integer and plain IEEE
// arithmetic, never a library function, so every machine feeds the same bits.
struct MatrixCase {
    std::string setting; // "defaults", a fixed setting, or "sweep" (every parameter, every block)
    int sampleRate;
    bool doublePath; // processDoubleReplacing rather than processReplacing

    std::string name() const;
    int32_t frames() const { return sampleRate / 2; }
};

// Every setting at 44.1, 48, 88.2 and 96 kHz on both paths.
std::vector<MatrixCase> matrixCases();

// Parameter values for the block that starts a given block index; empty for the defaults.
// (index, value) pairs, applied in order.
std::vector<std::pair<int32_t, float>> parametersForBlock(const std::string& setting,
                                                          int32_t blockIndex);

// The frames in a given block: sizes vary, so block edges fall everywhere, single frames too.
int32_t blockFrames(int32_t blockIndex);

// Stereo test input: plucked saw-tooth notes, a little noise, and a silent end where the
// plug-in's idle-noise and dither paths run. Left and right differ.
void makeInput(int sampleRate, int32_t frames, std::vector<double>& left,
               std::vector<double>& right);

} // namespace larkvane::crossmachine
