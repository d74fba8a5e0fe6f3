#pragma once

#include <cstdint>
#include <string>

namespace larkvane::render {

// The --rate values the renderer writes (whole hertz).
constexpr int kLowestOutputRate = 8000;
constexpr int kHighestOutputRate = 768000;
// The rates the plug-in is made for: below the first, its compressor's band split is limited
// to stay stable; far above the second, its high cut closes.
constexpr double kLowestFullRate = 24806.25;
constexpr double kHighestFullRate = 768000.0;

// The three rates of one render: the input's, the one the plug-in runs at (`oversample`
// times the input's) and the output file's.
struct RenderRates {
    int input = 0;
    int plugin = 0;
    int output = 0;
    bool resamplesInput() const { return plugin != input; }
    bool resamplesOutput() const { return output != plugin; }
};

// `outputRate` 0 keeps the input's. Throws RenderError when the plug-in's rate would not fit
// an int.
RenderRates planRates(int inputRate, int oversample, int outputRate);

// Why the user asked for a --rate the renderer does not write; "" when it does.
std::string outputRateProblem(double rate);

// What the plug-in does differently at `rates.plugin`, and what to do about it; "" from
// 24.8 kHz to 768 kHz.
std::string rateWarning(const RenderRates& rates);

} // namespace larkvane::render
