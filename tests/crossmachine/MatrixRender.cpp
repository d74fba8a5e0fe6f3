/*
 * Runs test cases through a plug-in module of either format and returns the output as bytes, or
 * returns the module's display texts. Each public call starts a thread, sets the x87 control word
 * there, and lets the module's type choose the matching OnThisThread function. Both formats share
 * renderFrames for the blocks and textLines for the texts. A PluginError is caught on the worker
 * and returned as a message, because an exception that leaves a thread's function ends the
 * program.
 */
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

// The case's blocks through a player: setParameter(index, value) before a block, then
// process(inputs, outputs, frames), as the format's host does it.
template <typename Sample, typename Player>
std::vector<uint8_t> renderFrames(const Player& player, const MatrixCase& c) {
    std::vector<double> left;
    std::vector<double> right;
    makeInput(c.sampleRate, c.frames(), left, right);
    // On the float path this is where the double input is rounded to the type the plug-in is
    // given.
    std::vector<Sample> in[2] = {std::vector<Sample>(left.begin(), left.end()),
                                 std::vector<Sample>(right.begin(), right.end())};
    std::vector<Sample> out[2] = {std::vector<Sample>(left.size()),
                                  std::vector<Sample>(right.size())};
    int32_t done = 0;
    for (int32_t block = 0; done < c.frames(); ++block) {
        for (const auto& [index, value] : parametersForBlock(c.setting, block)) {
            player.setParameter(index, value);
        }
        // The last block is cut to what is left. At 44100 Hz, 17 rounds of the six sizes cover
        // 21658 of the 22050 frames, then come 256, 77 and 59 in place of 512.
        const int32_t frames = std::min(blockFrames(block), c.frames() - done);
        Sample* inputs[2] = {in[0].data() + done, in[1].data() + done};
        Sample* outputs[2] = {out[0].data() + done, out[1].data() + done};
        player.process(inputs, outputs, frames);
        done += frames;
    }
    // The plug-in writes each channel apart, and the bytes hold them interleaved: left of frame n
    // is sample 2n, right is 2n + 1. They are copied with memcpy because the target is a plain
    // byte array.
    std::vector<uint8_t> bytes(static_cast<size_t>(c.frames()) * 2 * sizeof(Sample));
    for (size_t n = 0; n < left.size(); ++n) {
        std::memcpy(&bytes[(2 * n) * sizeof(Sample)], &out[0][n], sizeof(Sample));
        std::memcpy(&bytes[(2 * n + 1) * sizeof(Sample)], &out[1][n], sizeof(Sample));
    }
    return bytes;
}

// A CLAP host's way: each block's values as events at its first frame.
struct ClapPlayer {
    // A reference, so the instance must outlive the player.
    const host::ClapInstance& instance;
    // Values wait here between setParameter and process. It is mutable because renderFrames holds
    // its player as const.
    mutable host::ClapEventList events;

    void setParameter(int32_t index, float value) const {
        events.add(0, static_cast<clap::Id>(index), value);
    }
    template <typename Sample>
    void process(Sample** inputs, Sample** outputs, int32_t frames) const {
        const int32_t status =
            instance.process(inputs, outputs, static_cast<uint32_t>(frames), events);
        // Emptied before the status is looked at. Left in place, these values would be sent again
        // with every later block.
        events.clear();
        // Any other status, even one that is no error for a host, stops the case and becomes its
        // message.
        if (status != clap::kProcessContinue) {
            throw host::PluginError("process answered " + std::to_string(status));
        }
    }
};

RenderedCase renderOnThisThread(const host::ClapModule& module, const MatrixCase& c) {
    RenderedCase result;
    try {
        const host::ClapInstance instance(module, c.sampleRate, host::FailurePolicy::raise);
        const ClapPlayer player{instance, {}};
        // Assigned only when the whole case has run, so a failure part way leaves the bytes empty.
        result.bytes =
            c.doublePath ? renderFrames<double>(player, c) : renderFrames<float>(player, c);
    } catch (const host::PluginError& e) {
        result.error = e.what();
    }
    return result;
}

RenderedCase renderOnThisThread(const host::Module& module, const MatrixCase& c) {
    RenderedCase result;
    try {
        const host::PluginInstance instance(module.entry(), host::answerVersionOnly,
                                            host::FailurePolicy::raise, module.path());
        const vst::AEffect* effect = instance.effect();
        // Checked before any dispatch. Both the flag and the function are required, since calling
        // a null pointer would crash the run instead of reporting the case.
        if (c.doublePath && ((effect->flags & vst::effFlagsCanDoubleReplacing) == 0 ||
                             effect->processDoubleReplacing == nullptr)) {
            result.error = "the module has no 64-bit path";
            return result;
        }
        // The largest size that blockFrames returns. A bigger block added there needs this raised
        // too, or the plug-in gets more frames than it was told.
        const int32_t largestBlock = 512;
        instance.dispatch(vst::effOpen);
        instance.dispatch(vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(c.sampleRate));
        instance.dispatch(vst::effSetBlockSize, 0, largestBlock);
        // Switches processing on, after the rate and block size are set and before the first
        // block. The matching call with 0 comes after the last one.
        instance.dispatch(vst::effMainsChanged, 0, 1);
        result.bytes =
            c.doublePath ? renderFrames<double>(instance, c) : renderFrames<float>(instance, c);
        instance.dispatch(vst::effMainsChanged, 0, 0);
    } catch (const host::PluginError& e) {
        result.error = e.what();
    }
    return result;
}

// The x87 control word, when 0 or more, set on the thread first.
void setWordOnThisThread(int x87Word) {
#if LARKVANE_HAS_X87
    // A negative word leaves the thread's own setting alone.
    if (x87Word >= 0) {
        setX87ControlWord(static_cast<uint16_t>(x87Word));
    }
#else
    (void)x87Word;
#endif
}

// The control word belongs to a thread, so it is set and read on the worker. It is set before the
// instance exists, so loading and rendering both run under it, and read once the instance is gone.
template <typename AnyModule>
RenderedCase renderCaseOnItsThread(const AnyModule& module, const MatrixCase& c, int x87Word) {
    RenderedCase result;
    std::thread worker([&] {
        setWordOnThisThread(x87Word);
        result = renderOnThisThread(module, c);
#if LARKVANE_HAS_X87
        result.x87WordAfter = x87ControlWord();
#endif
    });
    // The worker writes into result, so it must have finished before result is returned.
    worker.join();
    return result;
}

// Each value's text as `textOf(instance, value)` gives it, one "BITS TEXT" line per value.
template <typename Instance, typename TextOf>
std::string textLines(const Instance& instance, TextOf textOf) {
    // Values any machine makes alike: literals, and thousandths by one correctly rounded division.
    std::vector<float> values(std::begin(test::kUnusualParameterValues),
                              std::end(test::kUnusualParameterValues));
    // 1001 values, with both 0 and 1 among them.
    for (int k = 0; k <= 1000; ++k) {
        values.push_back(static_cast<float>(k) / 1000.0f);
    }
    std::string texts;
    for (const float value : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        char line[64];
        // The bits come first, so that a line names its value exactly, even a NaN. 1.0 starts its
        // line with "3f800000 ".
        std::snprintf(line, sizeof line, "%08x ", static_cast<unsigned>(bits));
        texts += line + textOf(instance, value) + "\n";
    }
    return texts;
}

// This format gives the text of a parameter's current value, so each value is first stored in
// parameter 0 and then read back as text. No rate or block size is set, as no audio is processed.
std::string textsOnThisThread(const host::Module& module) {
    const host::PluginInstance instance(module.entry(), host::answerVersionOnly,
                                        host::FailurePolicy::raise, module.path());
    instance.dispatch(vst::effOpen);
    return textLines(instance, [](const host::PluginInstance& i, float value) {
        i.setParameter(0, value);
        return i.parameterDisplay(0);
    });
}

// Here the text of any value can be asked for directly, and parameter 0 is never changed. The rate
// is only what the instance needs to be created.
std::string textsOnThisThread(const host::ClapModule& module) {
    const host::ClapInstance instance(module, 44100.0, host::FailurePolicy::raise);
    return textLines(
        instance, [](const host::ClapInstance& i, float value) { return i.valueText(0, value); });
}

// The error is written only on failure and is not cleared on success, so the caller should pass in
// an empty string.
template <typename AnyModule>
std::string textsOnItsThread(const AnyModule& module, int x87Word, std::string& error) {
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

RenderedCase renderCase(const host::Module& module, const MatrixCase& c, int x87Word) {
    return renderCaseOnItsThread(module, c, x87Word);
}

RenderedCase renderCase(const host::ClapModule& module, const MatrixCase& c, int x87Word) {
    return renderCaseOnItsThread(module, c, x87Word);
}

std::string displayTexts(const host::Module& module, int x87Word, std::string& error) {
    return textsOnItsThread(module, x87Word, error);
}

std::string displayTexts(const host::ClapModule& module, int x87Word, std::string& error) {
    return textsOnItsThread(module, x87Word, error);
}

std::string caseFileName(const MatrixCase& c) {
    return c.name() + ".raw";
}

uint64_t hashBytes(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    // The byte goes in before the multiplication, which is what makes this the 1a form. The
    // product wraps at 64 bits by design, and empty input returns the starting value.
    for (uint8_t b : bytes) {
        hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}

} // namespace larkvane::crossmachine
