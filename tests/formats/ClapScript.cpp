/*
 * Runs a script twice, once through a VST 2.4 instance and once through a CLAP instance, and
 * reports where the results part. Each block is wired into two separate sets of buffers; the
 * reference side splits the block at parameter changes, while the CLAP side gets it whole with an
 * event list. Both instances live through all the blocks, so state carried out of one block shapes
 * the next and the block order matters. A script plays in either float or double, chosen once for
 * the whole run.
 */
#include "ClapScript.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

namespace formattest {

// Loading happens at the first call; if it throws, the next call tries again.
const larkvane::host::ClapModule& clapModule() {
    static const larkvane::host::ClapModule module(LARKVANE_CLAP_MODULE,
                                                   larkvane::host::FailurePolicy::raise);
    return module;
}

namespace {

// What a VST 2.4 host would send for the event's value: the nearest float, infinite beyond.
float asVstValue(double value) {
    // The range is tested before the cast because converting a double beyond float's range is
    // undefined. 1e300 gives infinity, -1e300 minus infinity; NaN fails both comparisons and
    // passes through the cast.
    const double largest = std::numeric_limits<float>::max();
    if (value > largest || value < -largest) {
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// The block's buffers in the sample size played: for 64 bits, the float signal widened, each
// double over two guarded floats.
template <typename Sample> struct Wired {
    // Owns the memory that the four pointers below refer to. The samples sit behind unique_ptr, so
    // moving the struct leaves those pointers valid.
    std::vector<std::unique_ptr<GuardedSamples>> buffers;
    const Sample* inputs[2];
    Sample* outputs[2];
};

template <typename Sample> Wired<Sample> wire(const ClapBlock& block, int blockIndex) {
    WiredBlock floats = wireBlock(Block{block.frames, block.wiring}, blockIndex);
    Wired<Sample> wired;
    if constexpr (sizeof(Sample) == sizeof(float)) {
        wired.buffers = std::move(floats.buffers);
        wired.inputs[0] = floats.inputs[0];
        wired.inputs[1] = floats.inputs[1];
        wired.outputs[0] = floats.outputs[0];
        wired.outputs[1] = floats.outputs[1];
    } else {
        // Maps a float port to the double buffer of the same index, so ports that shared a buffer
        // still share one after widening.
        auto widen = [&](const float* source) -> Sample* {
            for (std::size_t k = 0; k < floats.buffers.size(); ++k) {
                if (floats.buffers[k]->data() == source) {
                    return reinterpret_cast<Sample*>(wired.buffers[k]->data());
                }
            }
            return nullptr;
        };
        for (const auto& buffer : floats.buffers) {
            // Counted in floats: 512 frames take 1024 of them, which hold 512 doubles.
            wired.buffers.push_back(std::make_unique<GuardedSamples>(2 * block.frames));
            Sample* samples = reinterpret_cast<Sample*>(wired.buffers.back()->data());
            for (uint32_t i = 0; i < block.frames; ++i) {
                samples[i] = buffer->data()[i];
            }
        }
        for (int c = 0; c < 2; ++c) {
            wired.inputs[c] = widen(floats.inputs[c]);
            wired.outputs[c] = widen(floats.outputs[c]);
        }
    }
    return wired;
}

// The VST 2.4 host's way: the block in parts, setParameter at each change's frame; changes at
// or past the end take effect after the block.
template <typename Sample>
void playReference(const VstInstance& vst, const ClapBlock& block, const Wired<Sample>& wired) {
    std::vector<ClapChange> changes = block.changes;
    // Stable, so of two changes to one parameter at the same frame the later in the list wins.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const ClapChange& a, const ClapChange& b) { return a.time < b.time; });
    std::size_t next = 0;
    uint32_t done = 0;
    while (true) {
        // With 100 frames and changes at 0, 40 and 120: set the first, process 0 to 40, set the
        // second, process 40 to 100, set the third, return. A block of no frames applies all its
        // changes and processes nothing.
        for (; next < changes.size() && (changes[next].time <= done || done == block.frames);
             ++next) {
            vst.setParameter(static_cast<int32_t>(changes[next].id),
                             asVstValue(changes[next].value));
        }
        if (done == block.frames) {
            return;
        }
        // Changes up to done are already consumed, so end lies past done and each pass moves
        // forward.
        const uint32_t end =
            next < changes.size() ? std::min(changes[next].time, block.frames) : block.frames;
        Sample* in[2] = {const_cast<Sample*>(wired.inputs[0]) + done,
                         const_cast<Sample*>(wired.inputs[1]) + done};
        Sample* out[2] = {wired.outputs[0] + done, wired.outputs[1] + done};
        vst.PluginInstance::process(in, out, static_cast<int32_t>(end - done));
        done = end;
    }
}

template <typename Sample> void play(const ClapScript& script, std::vector<std::string>& found) {
    // One instance of each format per round keeps the two in step: after 2 rounds, both players
    // are the third on this thread.
    for (int i = 0; i < script.earlierInstances; ++i) {
        VstInstance vst(44100.0f);
        larkvane::host::ClapInstance clap(clapModule(), 44100.0,
                                          larkvane::host::FailurePolicy::raise);
    }
    const VstInstance reference(static_cast<float>(script.sampleRate));
    const larkvane::host::ClapInstance clap(clapModule(), script.sampleRate,
                                            larkvane::host::FailurePolicy::raise);
    larkvane::host::ClapEventList events;
    for (std::size_t b = 0; b < script.blocks.size(); ++b) {
        const ClapBlock& block = script.blocks[b];
        Wired<Sample> expected = wire<Sample>(block, static_cast<int>(b));
        Wired<Sample> got = wire<Sample>(block, static_cast<int>(b));
        playReference(reference, block, expected);
        events.clear();
        for (const ClapChange& change : block.changes) {
            events.add(change.time, change.id, change.value);
        }
        const int32_t status = clap.process(got.inputs, got.outputs, block.frames, events);
        const std::string where = "block " + std::to_string(b) + " (" +
                                  std::to_string(block.frames) + " frames, " +
                                  wiringName(block.wiring) + "): ";
        if (status != clap::kProcessContinue) {
            found.push_back(where + "status " + std::to_string(status));
        }
        // Input buffers are compared too, so a stray write to an input also shows.
        for (std::size_t k = 0; k < got.buffers.size(); ++k) {
            if (!got.buffers[k]->sameAs(*expected.buffers[k])) {
                found.push_back(where + "buffer " + std::to_string(k) +
                                (got.buffers[k]->guardsIntact() ? " differs" : " written outside"));
            }
        }
    }
}

} // namespace

std::vector<std::string> clapDifferences(const ClapScript& script) {
    std::vector<std::string> found;
    // The join comes before the return, so found needs no lock. An exception leaving the thread's
    // function would end the process, so it becomes one more message after the differences already
    // found.
    std::thread([&] {
        try {
            if (script.doublePath) {
                play<double>(script, found);
            } else {
                play<float>(script, found);
            }
        } catch (const std::exception& e) {
            found.push_back(e.what());
        }
    }).join();
    return found;
}

} // namespace formattest
