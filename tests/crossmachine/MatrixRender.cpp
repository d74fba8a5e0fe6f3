#include "MatrixRender.h"

#include "ModuleLibrary.h"
#include "X87ControlWord.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace larkvane::crossmachine {

namespace {

template <typename Sample>
void processBlock(vst::AEffect* effect, Sample** inputs, Sample** outputs, int32_t frames);

template <>
void processBlock<float>(vst::AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    effect->processReplacing(effect, inputs, outputs, frames);
}

template <>
void processBlock<double>(vst::AEffect* effect, double** inputs, double** outputs, int32_t frames) {
    effect->processDoubleReplacing(effect, inputs, outputs, frames);
}

template <typename Sample>
std::vector<uint8_t> renderFrames(vst::AEffect* effect, const MatrixCase& c) {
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
            effect->setParameter(effect, index, value);
        }
        const int32_t frames = std::min(blockFrames(block), c.frames() - done);
        Sample* inputs[2] = {in[0].data() + done, in[1].data() + done};
        Sample* outputs[2] = {out[0].data() + done, out[1].data() + done};
        processBlock(effect, inputs, outputs, frames);
        done += frames;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(c.frames()) * 2 * sizeof(Sample));
    for (size_t n = 0; n < left.size(); ++n) {
        std::memcpy(&bytes[(2 * n) * sizeof(Sample)], &out[0][n], sizeof(Sample));
        std::memcpy(&bytes[(2 * n + 1) * sizeof(Sample)], &out[1][n], sizeof(Sample));
    }
    return bytes;
}

RenderedCase renderOnThisThread(const ModuleLibrary& module, const MatrixCase& c) {
    RenderedCase result;
    vst::AEffect* effect = module.createInstance();
    if (effect == nullptr) {
        result.error = "the module did not create an instance";
        return result;
    }
    if (c.doublePath && ((effect->flags & vst::effFlagsCanDoubleReplacing) == 0 ||
                         effect->processDoubleReplacing == nullptr)) {
        ModuleLibrary::closeInstance(effect);
        result.error = "the module has no 64-bit path";
        return result;
    }
    const int32_t largestBlock = 512;
    effect->dispatcher(effect, vst::effSetSampleRate, 0, 0, nullptr,
                       static_cast<float>(c.sampleRate));
    effect->dispatcher(effect, vst::effSetBlockSize, 0, largestBlock, nullptr, 0.0f);
    effect->dispatcher(effect, vst::effMainsChanged, 0, 1, nullptr, 0.0f);
    result.bytes = c.doublePath ? renderFrames<double>(effect, c) : renderFrames<float>(effect, c);
    effect->dispatcher(effect, vst::effMainsChanged, 0, 0, nullptr, 0.0f);
    ModuleLibrary::closeInstance(effect);
    return result;
}

} // namespace

RenderedCase renderCase(const ModuleLibrary& module, const MatrixCase& c, int x87Word) {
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
