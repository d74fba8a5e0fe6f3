/*
 * Works out the sample rates of a render and words the messages about them. outputRateProblem
 * tests the raw --rate number before planRates receives it as an int, and planRates does not
 * repeat that range check. The rates planRates fills in are what rateWarning judges afterwards.
 * Both text functions return an empty string when there is nothing to report.
 */
#include "RenderRates.h"

#include "RenderError.h"

#include <climits>
#include <cmath>

namespace larkvane::render {

namespace {

std::string hertz(int64_t rate) {
    return std::to_string(rate) + " Hz";
}

} // namespace

RenderRates planRates(int inputRate, int oversample, int outputRate) {
    // Widened before multiplying, so a product beyond int is still exact for the check and the
    // message: 768000 times 4000 is 3072000000, above INT_MAX.
    const int64_t plugin = int64_t(inputRate) * oversample;
    if (plugin > INT_MAX) {
        throw RenderError("cannot run the plug-in at " + hertz(plugin) + " (" + hertz(inputRate) +
                          " oversampled " + std::to_string(oversample) + " times)");
    }
    RenderRates rates;
    rates.input = inputRate;
    rates.plugin = static_cast<int>(plugin);
    rates.output = outputRate != 0 ? outputRate : inputRate;
    return rates;
}

std::string outputRateProblem(double rate) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(rate >= kLowestOutputRate && rate <= kHighestOutputRate) || rate != std::floor(rate)) {
        return "--rate: the output rate is a whole number of hertz from " +
               std::to_string(kLowestOutputRate) + " to " + std::to_string(kHighestOutputRate);
    }
    return "";
}

std::string rateWarning(const RenderRates& rates) {
    const std::string runs = "warning: the plug-in runs at " + hertz(rates.plugin);
    if (rates.plugin < kLowestFullRate) {
        std::string text = runs + ", below 24806.25 Hz, where its compressor's band split is " +
                           "limited to stay stable: the default setting gets a peak of about "
                           "+33 dB between 1 and 1.5 kHz, a steady whistle";
        // Offers the smallest factor above the current one that lands in the full range. An 11025
        // Hz input run at 11025 skips 2 (22050 Hz, still too low) and suggests 4 (44100 Hz).
        for (const int factor : {2, 4}) {
            if (factor > rates.plugin / rates.input &&
                static_cast<double>(int64_t(rates.input) * factor) >= kLowestFullRate &&
                static_cast<double>(int64_t(rates.input) * factor) <= kHighestFullRate) {
                return text + "; --oversample " + std::to_string(factor) + " runs it at " +
                       hertz(int64_t(rates.input) * factor);
            }
        }
        return text;
    }
    if (rates.plugin > kHighestFullRate) {
        return runs + ", above 768 kHz, where its high cut closes as the rate rises (its " +
               "coefficient is HSpeakr^(rate/44100)): the sound grows dull, then quiet (at the " +
               "default setting a 1 kHz tone comes out 34 dB quieter at 1.2 MHz than at " +
               "44.1 kHz, and silent from about 3 MHz)";
    }
    return "";
}

} // namespace larkvane::render
