#include "MatrixRender.h"

#include "X87ControlWord.h"
#include "tests/support/UnusualValues.h"
#include "tools/host/PluginInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>

namespace larkvane::crossmachine {

namespace {

template <typename Sample>
std::vector<uint8_t> renderFrames(const host::PluginInstance& instance, const MatrixCase& c) {
    std::vector<double> left;
    std::vector<double> right;
    makeInput(c.sampleRate, c.frames(), left, right);
    std::vector<Sample> in[2] = {std::vector<Sample>(left.begin(), left.end()),
                                 std::vector<Sample>(right.begin(), right.end())};
    std::vector<Sample> out[2] = {std::vector<Sample>(left.size()),
                                  std::vector<Sample>(right.size())};
    int32_t done = 0;
    for (int32_t block = 0; done < c.frames(); ++block) {
        for (const auto& [index, value] : parametersForBlock(c.setting, block)) {
            instance.setParameter(index, value);
        }
        const int32_t frames = std::min(blockFrames(block), c.frames() - done);
        Sample* inputs[2] = {in[0].data() + done, in[1].data() + done};
        Sample* outputs[2] = {out[0].data() + done, out[1].data() + done};
        instance.process(inputs, outputs, frames);
        done += frames;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(c.frames()) * 2 * sizeof(Sample));
    for (size_t n = 0; n < left.size(); ++n) {
        std::memcpy(&bytes[(2 * n) * sizeof(Sample)], &out[0][n], sizeof(Sample));
        std::memcpy(&bytes[(2 * n + 1) * sizeof(Sample)], &out[1][n], sizeof(Sample));
    }
    return bytes;
}

RenderedCase renderOnThisThread(const host::Module& module, const MatrixCase& c) {
    RenderedCase result;
    try {
        const host::PluginInstance instance(module.entry(), host::answerVersionOnly,
                                            host::FailurePolicy::raise, module.path());
        const vst::AEffect* effect = instance.effect();
        if (c.doublePath && ((effect->flags & vst::effFlagsCanDoubleReplacing) == 0 ||
                             effect->processDoubleReplacing == nullptr)) {
            result.error = "the module has no 64-bit path";
            return result;
        }
        const int32_t largestBlock = 512;
        instance.dispatch(vst::effOpen);
        instance.dispatch(vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(c.sampleRate));
        instance.dispatch(vst::effSetBlockSize, 0, largestBlock);
        instance.dispatch(vst::effMainsChanged, 0, 1);
        result.bytes =
            c.doublePath ? renderFrames<double>(instance, c) : renderFrames<float>(instance, c);
        instance.dispatch(vst::effMainsChanged, 0, 0);
    } catch (const host::PluginError& e) {
        result.error = e.what();
    }
    return result;
}

} // namespace

RenderedCase renderCase(const host::Module& module, const MatrixCase& c, int x87Word) {
    RenderedCase result;
    std::thread worker([&] {
#if LARKVANE_HAS_X87
        if (x87Word >= 0) {
            setX87ControlWord(static_cast<uint16_t>(x87Word));
        }
        result = renderOnThisThread(module, c);
        result.x87WordAfter = x87ControlWord();
#else
        (void)x87Word;
        result = renderOnThisThread(module, c);
#endif
    });
    worker.join();
    return result;
}

std::string displayTexts(const host::Module& module, int x87Word, std::string& error) {
    // Values any machine makes alike: literals, and thousandths by one correctly rounded division.
    std::vector<float> values(std::begin(test::kUnusualParameterValues),
                              std::end(test::kUnusualParameterValues));
    for (int k = 0; k <= 1000; ++k) {
        values.push_back(static_cast<float>(k) / 1000.0f);
    }
    std::string texts;
    std::thread worker([&] {
#if LARKVANE_HAS_X87
        if (x87Word >= 0) {
            setX87ControlWord(static_cast<uint16_t>(x87Word));
        }
#else
        (void)x87Word;
#endif
        try {
            const host::PluginInstance instance(module.entry(), host::answerVersionOnly,
                                                host::FailurePolicy::raise, module.path());
            instance.dispatch(vst::effOpen);
            for (const float value : values) {
                instance.setParameter(0, value);
                uint32_t bits = 0;
                std::memcpy(&bits, &value, sizeof bits);
                char line[64];
                std::snprintf(line, sizeof line, "%08x ", static_cast<unsigned>(bits));
                texts += line + instance.parameterDisplay(0) + "\n";
            }
        } catch (const host::PluginError& e) {
            error = e.what();
            texts.clear();
        }
    });
    worker.join();
    return texts;
}

std::string caseFileName(const MatrixCase& c) {
    return c.name() + ".raw";
}

uint64_t hashBytes(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}

} // namespace larkvane::crossmachine
