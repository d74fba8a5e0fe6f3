/*
 * Plays one script of blocks through a reference VST instance and a ported instance and lists
 * every buffer in which they differ. Both instances live for the whole script, so state left by
 * one block affects the next. For each block the parameter changes go in first, then both sides
 * process equal input in buffers of their own with the same wiring, and the buffers are compared.
 */
#include "BlockScript.h"

#include "core/ParameterTable.h"
#include "core/PortedPlugin.h"
#include "tests/support/DefaultSetting.h"

#include <cmath>
#include <thread>

namespace formattest {

const char* wiringName(Wiring wiring) {
    switch (wiring) {
    case Wiring::Separate:
        return "separate";
    case Wiring::InPlace:
        return "in place";
    case Wiring::Crosswise:
        return "crosswise";
    case Wiring::SharedInput:
        return "shared input";
    case Wiring::SharedOutput:
        return "shared output";
    }
    // Reached only by a value that none of the cases names.
    return "?";
}

namespace {

// Never near silence except every 97th frame, where the plug-in's own noise takes over.
void fillSignal(float* left, float* right, uint32_t frames, int blockIndex) {
    for (uint32_t i = 0; i < frames; ++i) {
        // Time depends on the block's index, not on earlier lengths: block 2 starts at 8192 even
        // after short blocks. The same block and index thus give the same signal.
        const double t = static_cast<double>(i) + 4096.0 * blockIndex;
        const bool silent = i % 97 == 0;
        if (left != nullptr) {
            left[i] = silent
                          ? 0.0f
                          : static_cast<float>(0.4 * std::sin(0.031 * t) + 0.2 * std::sin(0.7 * t));
        }
        if (right != nullptr) {
            // The silent frames, 0, 97, 194 and so on, are negative zero here and positive zero on
            // the left, so both signs get played.
            right[i] = silent ? -0.0f : static_cast<float>(-0.5 * std::sin(0.017 * t + 1.0));
        }
    }
}

} // namespace

// The result owns the buffers, and its inputs and outputs point into them, so it must outlive the
// processing. Each buffer has its own allocation, so adding another does not move the samples.
WiredBlock wireBlock(const Block& block, int blockIndex) {
    WiredBlock wired;
    auto add = [&] {
        wired.buffers.push_back(std::make_unique<GuardedSamples>(block.frames));
        return wired.buffers.back()->data();
    };
    float* inL = add();
    float* inR = block.wiring == Wiring::SharedInput ? inL : add();
    // With a shared input the right pointer is passed as null; otherwise the right signal would
    // overwrite the left one.
    fillSignal(inL, inR == inL ? nullptr : inR, block.frames, blockIndex);
    wired.inputs = {inL, inR};
    switch (block.wiring) {
    case Wiring::InPlace:
        wired.outputs = {inL, inR};
        break;
    case Wiring::Crosswise:
        wired.outputs = {inR, inL};
        break;
    case Wiring::SharedOutput: {
        float* out = add();
        wired.outputs = {out, out};
        break;
    }
    case Wiring::Separate:
    case Wiring::SharedInput:
        // Braces evaluate from left to right, so the left output is added first and buffer numbers
        // mean the same on both sides.
        wired.outputs = {add(), add()};
        break;
    }
    return wired;
}

namespace {

void play(Format format, Rate rate, const std::vector<Block>& blocks,
          std::vector<std::string>& found) {
    VstInstance reference(rate.vst);
    PortedInstance ported(format, rate.format);
    larkvane::ParameterValues controls = larkvane::test::defaultSetting();
    for (uint32_t i = 0; i < controls.size(); ++i) {
        // The ports point at the elements of controls, so a later write to the array reaches the
        // plug-in without connecting again.
        ported.connect(larkvane::kPortFirstControl + i, &controls[i]);
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        for (const auto& [index, value] : block.changes) {
            // The reference is sent only the changes, so both sides start alike only if its
            // initial values equal defaultSetting.
            reference.setParameter(index, value);
            controls[index] = value;
        }
        WiredBlock expected = wireBlock(block, static_cast<int>(b));
        // Needs a second set of buffers, because wirings that write over the input would destroy
        // it for the other side.
        WiredBlock got = wireBlock(block, static_cast<int>(b));
        reference.process(expected.inputs.data(), expected.outputs.data(),
                          static_cast<int32_t>(block.frames));
        // The ports move to new buffers for every block, as a host's may.
        ported.connect(larkvane::kPortInputLeft, const_cast<float*>(got.inputs[0]));
        ported.connect(larkvane::kPortInputRight, const_cast<float*>(got.inputs[1]));
        ported.connect(larkvane::kPortOutputLeft, got.outputs[0]);
        ported.connect(larkvane::kPortOutputRight, got.outputs[1]);
        ported.run(block.frames);
        // Goes through input buffers as well as outputs, so a write into an input that only one
        // side makes is found too.
        for (std::size_t k = 0; k < got.buffers.size(); ++k) {
            if (!got.buffers[k]->sameAs(*expected.buffers[k])) {
                found.push_back("block " + std::to_string(b) + " (" + std::to_string(block.frames) +
                                " frames, " + wiringName(block.wiring) + "): buffer " +
                                std::to_string(k) +
                                (got.buffers[k]->guardsIntact() ? " differs" : " written outside"));
            }
        }
    }
}

} // namespace

std::vector<std::string> differences(Format format, Rate rate, const std::vector<Block>& blocks) {
    std::vector<std::string> found;
    // The join comes before found is read again, so the two threads never use it at the same time
    // and it needs no lock.
    std::thread([&] {
        try {
            play(format, rate, blocks, found);
        } catch (const std::exception& e) {
            // An exception leaving the thread's function would end the program, so its message
            // becomes an entry and the test fails with a reason.
            found.push_back(e.what());
        }
    }).join();
    return found;
}

} // namespace formattest
