/*
 * Renders a matrix case, or a list of display texts, through a hosted module and returns the
 * result as bytes or text. Both public entry points start a thread, set the x87 word there when
 * one is asked for, open an instance on that thread and join before returning, so what they hand
 * back is complete. Audio flows from makeInput through the instance in blocks of uneven size and
 * ends up interleaved. A host::PluginError becomes an error message instead of leaving the thread.
 */
#include "MatrixRender.h"

#include "X87ControlWord.h"
#include "tests/support/UnusualValues.h"
#include "tools/host/FormatInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>

namespace larkvane::crossmachine {

namespace {

// The largest block the cases use, as the instance is told before it starts.
constexpr int32_t kLargestBlock = 512;

// The case's blocks: each block's values set before it, then the block.
template <typename Sample>
std::vector<uint8_t> renderFrames(host::FormatInstance& instance, const MatrixCase& c) {
    std::vector<double> left;
    std::vector<double> right;
    makeInput(c.sampleRate, c.frames(), left, right);
    // The input is made in double and narrowed here for the float path, so both paths start from
    // the same signal.
    std::vector<Sample> in[2] = {std::vector<Sample>(left.begin(), left.end()),
                                 std::vector<Sample>(right.begin(), right.end())};
    std::vector<Sample> out[2] = {std::vector<Sample>(left.size()),
                                  std::vector<Sample>(right.size())};
    int32_t done = 0;
    for (int32_t block = 0; done < c.frames(); ++block) {
        for (const auto& [index, value] : parametersForBlock(c.setting, block)) {
            instance.setParameter(index, value);
        }
        // The last block is cut to what is left. At 44100 Hz a case has 22050 frames: 17 rounds of
        // the six sizes (1274 frames a round) and blocks of 256 and 77 leave 59, so block 104 asks
        // for 512 and gets 59.
        const int32_t frames = std::min(blockFrames(block), c.frames() - done);
        const Sample* inputs[2] = {in[0].data() + done, in[1].data() + done};
        Sample* outputs[2] = {out[0].data() + done, out[1].data() + done};
        instance.process(inputs, outputs, static_cast<uint32_t>(frames));
        done += frames;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(c.frames()) * 2 * sizeof(Sample));
    for (size_t n = 0; n < left.size(); ++n) {
        // Frame n takes two slots, left then right: on the float path frame 3 lands at bytes 24
        // and 28.
        std::memcpy(&bytes[(2 * n) * sizeof(Sample)], &out[0][n], sizeof(Sample));
        std::memcpy(&bytes[(2 * n + 1) * sizeof(Sample)], &out[1][n], sizeof(Sample));
    }
    return bytes;
}

RenderedCase renderOnThisThread(const std::string& module, const MatrixCase& c) {
    RenderedCase result;
    try {
        host::InstanceSetup setup;
        setup.sampleRate = c.sampleRate;
        setup.sampleSize = c.doublePath ? host::SampleSize::float64 : host::SampleSize::float32;
        setup.maxBlockFrames = kLargestBlock;
        const std::unique_ptr<host::FormatInstance> instance =
            host::openInstance(module, setup, host::FailurePolicy::raise);
        if (!instance->takes(setup.sampleSize)) {
            result.error = "the module has no 64-bit path";
            return result;
        }
        // Assigned only once the whole render has returned, so a PluginError part way through
        // leaves the bytes empty.
        result.bytes =
            c.doublePath ? renderFrames<double>(*instance, c) : renderFrames<float>(*instance, c);
    } catch (const host::PluginError& e) {
        // Turned into text here because an exception that leaves a thread's function ends the
        // process.
        result.error = e.what();
    }
    return result;
}

// The x87 control word, when 0 or more, set on the thread first.
void setWordOnThisThread(int x87Word) {
#if LARKVANE_HAS_X87
    if (x87Word >= 0) {
        setX87ControlWord(static_cast<uint16_t>(x87Word));
    }
#else
    (void)x87Word;
#endif
}

RenderedCase renderCaseOnItsThread(const std::string& module, const MatrixCase& c, int x87Word) {
    RenderedCase result;
    std::thread worker([&] {
        // The control word belongs to the thread, so it is set here, before the instance is
        // opened, and is in force while the instance is made as well as while it renders.
        setWordOnThisThread(x87Word);
        result = renderOnThisThread(module, c);
#if LARKVANE_HAS_X87
        // Read on the worker, after the instance has been destroyed, so a change left behind by
        // opening, processing or closing shows up.
        result.x87WordAfter = x87ControlWord();
#endif
    });
    worker.join();
    return result;
}

// Each value's text as `textOf(instance, value)` gives it, one "BITS TEXT" line per value.
template <typename TextOf> std::string textLines(host::FormatInstance& instance, TextOf textOf) {
    // Values any machine makes alike: literals, and thousandths by one correctly rounded division.
    std::vector<float> values(std::begin(test::kUnusualParameterValues),
                              std::end(test::kUnusualParameterValues));
    // Gives 1001 values, both ends included. For k = 600 the line starts with 3f19999a, the bits
    // of the float nearest 0.6.
    for (int k = 0; k <= 1000; ++k) {
        values.push_back(static_cast<float>(k) / 1000.0f);
    }
    std::string texts;
    for (const float value : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        char line[64];
        std::snprintf(line, sizeof line, "%08x ", static_cast<unsigned>(bits));
        texts += line + textOf(instance, value) + "\n";
    }
    return texts;
}

std::string textsOnThisThread(const std::string& module) {
    const std::unique_ptr<host::FormatInstance> instance =
        host::openInstance(module, {}, host::FailurePolicy::raise);
    return textLines(*instance,
                     [](host::FormatInstance& i, float value) { return i.valueText(0, value); });
}

// `error` is written only on failure and is not cleared on success, so a message already in it
// stays. Texts and error are written by the worker and may be read once join has returned.
std::string textsOnItsThread(const std::string& module, int x87Word, std::string& error) {
    std::string texts;
    std::thread worker([&] {
        setWordOnThisThread(x87Word);
        try {
            texts = textsOnThisThread(module);
        } catch (const host::PluginError& e) {
            error = e.what();
            texts.clear();
        }
    });
    worker.join();
    return texts;
}

} // namespace

RenderedCase renderCase(const std::string& module, const MatrixCase& c, int x87Word) {
    return renderCaseOnItsThread(module, c, x87Word);
}

std::string displayTexts(const std::string& module, int x87Word, std::string& error) {
    return textsOnItsThread(module, x87Word, error);
}

std::string caseFileName(const MatrixCase& c) {
    return c.name() + ".raw";
}

// The product wraps modulo 2^64 by the rules of unsigned arithmetic. Empty input returns the
// starting constant, so a hash alone does not show that anything was rendered.
uint64_t hashBytes(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}

} // namespace larkvane::crossmachine
