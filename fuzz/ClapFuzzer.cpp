// A CLAP host session in random order: blocks with parameter events anywhere in them, flushes,
// state loads from any bytes through streams that move any amount per call, saves, texts both
// ways, resets and restarts. While the session has done nothing a VST 2.4 host cannot do, every
// block must give the bits of the VST 2.4 module driven with the same parts and setParameter
// calls; and always: finite outputs, nothing written outside the buffers, defined answers.

#include "FuzzHost.h"
#include "FuzzValues.h"
#include "core/StateChunk.h"
#include "tools/host/ClapHost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzzhost::Instance;
using fuzzhost::require;
using larkvane::host::ClapEventList;
using larkvane::host::ClapInstance;
using larkvane::host::ClapModule;

// Unsigned copy of the count, so that CLAP ids and loop counters compare with it without mixing
// signs.
constexpr uint32_t kParameters = larkvane::kParameterCount;
// Largest block that block() draws. restart() names the same bound in activate, so blocks after a
// restart stay within what the host promised.
constexpr uint32_t kMaxFrames = 1024;
// Guard samples before and after the block in each Stereo channel; texts() puts as many guard
// characters behind its buffer.
constexpr std::size_t kGuard = 8;

const ClapModule& clapModule() {
    // Loaded for the whole run: libFuzzer reads its coverage counters up to the end.
    static const ClapModule* const module =
        new ClapModule(larkvane::host::moduleFromEnvironment("LARKVANE_FUZZ_CLAP_MODULE",
                                                             LARKVANE_FUZZ_CLAP_MODULE_PATH),
                       larkvane::host::FailurePolicy::abort);
    return *module;
}

// One parameter event. The time counts frames from the start of the block, and the value stays a
// double as CLAP sends it; vstValue() narrows it only for the VST 2.4 side.
struct Change {
    uint32_t time;
    uint32_t id;
    double value;
};

// Events in time order, ids mostly valid, values mostly in range.
std::vector<Change> someChanges(FuzzedDataProvider& data, uint32_t frames) {
    std::vector<Change> changes(data.ConsumeIntegralInRange<std::size_t>(0, 12));
    for (Change& c : changes) {
        // Times reach two past the block, so events exactly at its end and beyond it come up too.
        // A flush passes 0 frames and gets times 0..2.
        c.time = data.ConsumeIntegralInRange<uint32_t>(0, frames + 2);
        c.id = data.ConsumeIntegralInRange<uint32_t>(0, 13);
        c.value = data.ConsumeBool() ? data.ConsumeProbability<double>()
                                     : fuzzhost::interestingDouble(data);
    }
    // block() walks the list once from the front and needs times that do not fall. The sort must
    // be stable: of two changes to one parameter at the same time the later drawn one has to win
    // in both modules.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.time < b.time; });
    return changes;
}

// The list is the session's own and is used again from step to step, so it is emptied first;
// otherwise the events of an earlier step would be sent twice.
void listEvents(const std::vector<Change>& changes, ClapEventList& events) {
    events.clear();
    for (const Change& c : changes) {
        events.add(c.time, c.id, c.value);
    }
}

// What a VST 2.4 host would send for a CLAP value: the float nearest, infinite beyond.
float vstValue(double value) {
    const double largest = 3.4028234663852886e38;
    // Casting a double beyond the float range is undefined in C++, so such values are settled
    // before the cast: 1e39 becomes infinity and -1e39 minus infinity. NaN fails both comparisons
    // and goes through the cast as NaN.
    if (value > largest || value < -largest) {
        return value > 0 ? INFINITY : -INFINITY;
    }
    return static_cast<float>(value);
}

// Two separately allocated channels with kGuard samples of the fill value on either side of the
// block. For 4 frames a channel holds 20 samples, and the block is samples 8 to 11. Copying a
// Stereo copies the samples, so pointers from at() belong to that one object.
template <typename Sample> struct Stereo {
    std::array<std::vector<Sample>, 2> channel;
    explicit Stereo(uint32_t frames, Sample fill) {
        for (auto& c : channel) {
            c.assign(frames + 2 * kGuard, fill);
        }
    }
    Sample* at(int c) { return channel[c].data() + kGuard; }
};

// Made from a bit pattern rather than a number, because checkWritten() compares bits and must
// recognise exactly this pattern.
template <typename Sample> Sample guardValue() {
    const auto bits = fuzzhost::Bits<Sample>::kGuard;
    Sample x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Splits each channel at the guard borders: samples of the block must be finite, the others must
// still hold the guard bits. With 0 frames the whole channel is guard, so any changed sample is
// reported.
template <typename Sample> void checkWritten(Stereo<Sample>& out, uint32_t frames) {
    for (int c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < out.channel[c].size(); ++i) {
            const bool inside = i >= kGuard && i < kGuard + frames;
            if (inside) {
                require(std::isfinite(out.channel[c][i]), "an output sample is not finite");
            } else {
                require(fuzzhost::bitsOf(out.channel[c][i]) == fuzzhost::Bits<Sample>::kGuard,
                        "a write outside the block");
            }
        }
    }
}

// Drives one CLAP and one VST 2.4 instance through the same changes. The VST side is kept up to
// date even after twin_ has turned false; the flag only decides whether the two are still
// compared.
class Session {
  public:
    Session(FuzzedDataProvider& data)
        : data_(data), vst_(), clap_(clapModule(), 44100.0, larkvane::host::FailurePolicy::abort) {
        // The rate goes in before the effect is switched on, so that it starts at the same 44100
        // the CLAP instance is built with.
        vst_.dispatch(vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
        vst_.dispatch(vst::effMainsChanged, 0, 1);
    }

    void step() {
        // Two of the nine draws lead to block(), so audio comes up about twice as often as any
        // other step.
        switch (data_.ConsumeIntegralInRange(0, 8)) {
        case 0:
        case 1:
            if (data_.ConsumeBool()) {
                block<float>();
            } else {
                block<double>();
            }
            break;
        case 2:
            flush();
            break;
        case 3:
            loadState();
            break;
        case 4:
            saveState();
            break;
        case 5:
            texts();
            break;
        case 6:
            unusableBlock();
            break;
        case 7:
            restart();
            break;
        default:
            // The engine back to its first state: no VST 2.4 host can do that.
            clap_.plugin()->reset(clap_.plugin());
            // Nothing sets this back to true: after a reset the rest of the session checks only
            // what holds for the CLAP module by itself, such as finite outputs and intact guards.
            twin_ = false;
            break;
        }
    }

  private:
    // Ids past the last parameter are sent too, so both modules must treat them alike for the
    // later comparisons to hold.
    void applyToVst(const Change& c) const {
        vst_.setParameter(static_cast<int32_t>(c.id), vstValue(c.value));
    }

    // Runs the same input and changes through both modules: once as a single CLAP block with timed
    // events, once as VST 2.4 parts cut at the event times. In place, the output buffers start as
    // copies of the input and serve as the source too.
    template <typename Sample> void block() {
        const uint32_t frames = data_.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames);
        const bool inPlace = data_.ConsumeBool();
        const std::vector<Change> changes = someChanges(data_, frames);
        const int family = data_.ConsumeIntegralInRange(0, 5);
        Stereo<Sample> in(frames, guardValue<Sample>());
        for (int c = 0; c < 2; ++c) {
            for (uint32_t i = 0; i < frames; ++i) {
                in.at(c)[i] = fuzzhost::anySample<Sample>(data_, family);
            }
        }
        Stereo<Sample> clapOut = in;
        Stereo<Sample> vstOut = in;
        if (!inPlace) {
            clapOut = Stereo<Sample>(frames, guardValue<Sample>());
            vstOut = Stereo<Sample>(frames, guardValue<Sample>());
        }
        // Each module gets its own copy of the input, so neither can see what the other wrote, and
        // "in" stays untouched as the reference for the check below.
        Stereo<Sample> clapIn = in;
        Stereo<Sample> vstIn = in;
        Stereo<Sample>& clapSource = inPlace ? clapOut : clapIn;
        Stereo<Sample>& vstSource = inPlace ? vstOut : vstIn;

        listEvents(changes, events_);
        const Sample* inputs[2] = {clapSource.at(0), clapSource.at(1)};
        Sample* outputs[2] = {clapOut.at(0), clapOut.at(1)};
        require(clap_.process(inputs, outputs, frames, events_) == clap::kProcessContinue,
                "a block did not answer CONTINUE");
        checkWritten(clapOut, frames);
        if (!inPlace) {
            for (int c = 0; c < 2; ++c) {
                // Compares bytes, guards included. Comparing floats would report an untouched NaN
                // as a change.
                require(std::memcmp(clapIn.channel[c].data(), in.channel[c].data(),
                                    in.channel[c].size() * sizeof(Sample)) == 0,
                        "the plug-in wrote into an input buffer");
            }
        }

        // The VST 2.4 host's way: the same parts, setParameter between them.
        std::size_t next = 0;
        uint32_t done = 0;
        // With 100 frames and changes at 0, 40, 40 and 101, the first is applied, 0..40 runs, the
        // next two are applied, 40..100 runs, and the last is applied before the loop ends. With 0
        // frames the changes are applied and nothing is processed.
        while (true) {
            // At the end of the block the time no longer counts: changes at or past the last frame
            // are still due, since their values must hold from the next block on.
            for (; next < changes.size() && (changes[next].time <= done || done == frames);
                 ++next) {
                applyToVst(changes[next]);
            }
            if (done == frames) {
                break;
            }
            // The changes up to "done" have been used up, so the next one lies later and each part
            // has at least one frame; that is what brings the loop to its end.
            const uint32_t end =
                next < changes.size() ? std::min(changes[next].time, frames) : frames;
            Sample* vin[2] = {vstSource.at(0) + done, vstSource.at(1) + done};
            Sample* vout[2] = {vstOut.at(0) + done, vstOut.at(1) + done};
            vst_.process(vin, vout, static_cast<int32_t>(end - done));
            done = end;
        }
        if (twin_) {
            for (int c = 0; c < 2; ++c) {
                // The guards are compared as well, so a write outside the block by the VST 2.4
                // module shows here too.
                require(std::memcmp(clapOut.channel[c].data(), vstOut.channel[c].data(),
                                    clapOut.channel[c].size() * sizeof(Sample)) == 0,
                        "the CLAP block differs from the VST 2.4 module's parts");
            }
        }
    }

    void flush() {
        const std::vector<Change> changes = someChanges(data_, 0);
        listEvents(changes, events_);
        clap_.params().flush(clap_.plugin(), events_.list(), nullptr);
        for (const Change& c : changes) {
            applyToVst(c);
        }
        compareValues();
    }

    // Every value as the VST 2.4 module keeps it.
    void compareValues() const {
        if (!twin_) {
            return;
        }
        for (uint32_t i = 0; i < kParameters; ++i) {
            // The VST side keeps floats, so the CLAP double is narrowed before the bits are
            // compared. Comparing bits also tells 0.0 from -0.0.
            const float kept = static_cast<float>(clap_.parameter(i));
            const float vst = vst_.getParameter(static_cast<int32_t>(i));
            require(std::memcmp(&kept, &vst, sizeof kept) == 0, "a value differs from the VST's");
        }
    }

    // The host's end of a state stream, for loads and saves alike. "at" counts the bytes moved so
    // far, "step" is the most one call moves, and a step of 0 moves nothing.
    struct Stream {
        std::vector<uint8_t> bytes;
        std::size_t at = 0;
        std::size_t step = 1;
        int failure = 0; // 1: -1 at some byte, 2: more than asked for
        std::size_t failAt = 0;
    };

    static int64_t readStream(const clap::InputStream* s, void* buffer, uint64_t size) {
        Stream& stream = *static_cast<Stream*>(s->ctx);
        // Looked at only when a call starts: with step 16 and failAt 20 the reads at 0 and 16
        // succeed and the one at 32 fails.
        if (stream.failure == 1 && stream.at >= stream.failAt) {
            return -1;
        }
        if (stream.failure == 2 && stream.at >= stream.failAt) {
            return static_cast<int64_t>(size) + 1;
        }
        // "at" never passes the end of the bytes, so the subtraction cannot wrap. Once they are
        // used up n is 0, which is how a CLAP stream reports its end.
        const std::size_t n = std::min(
            {stream.step, static_cast<std::size_t>(size), stream.bytes.size() - stream.at});
        if (n > 0) {
            std::memcpy(buffer, stream.bytes.data() + stream.at, n);
        }
        stream.at += n;
        return static_cast<int64_t>(n);
    }

    static int64_t writeStream(const clap::OutputStream* s, const void* buffer, uint64_t size) {
        Stream& stream = *static_cast<Stream*>(s->ctx);
        // Only failure 1 matters for a write; with failure 2 a save runs as if nothing were wrong.
        if (stream.failure == 1 && stream.at >= stream.failAt) {
            return -1;
        }
        const std::size_t n = std::min(stream.step, static_cast<std::size_t>(size));
        require(size <= larkvane::kChunkSize, "a state write of more than the chunk");
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
        stream.bytes.insert(stream.bytes.end(), bytes, bytes + n);
        stream.at += n;
        return static_cast<int64_t>(n);
    }

    Stream someStream() {
        Stream stream;
        stream.step = data_.ConsumeIntegralInRange<std::size_t>(0, 48);
        stream.failure = data_.ConsumeIntegralInRange(0, 6);
        // Draws of 3 to 6 count as no failure, so five of seven streams work and loads and saves
        // often get through.
        stream.failure = stream.failure > 2 ? 0 : stream.failure;
        stream.failAt = data_.ConsumeIntegralInRange<std::size_t>(0, larkvane::kChunkSize + 4);
        return stream;
    }

    void loadState() {
        Stream stream = someStream();
        if (data_.ConsumeBool()) {
            // A saved chunk with some bytes changed, often of the right length.
            stream.bytes = vst_.chunk();
            stream.bytes.resize(
                data_.ConsumeIntegralInRange<std::size_t>(0, larkvane::kChunkSize + 4), 0x3F);
            for (uint8_t& b : stream.bytes) {
                if (data_.ConsumeIntegralInRange(0, 7) == 0) {
                    b = data_.ConsumeIntegral<uint8_t>();
                }
            }
        } else {
            stream.bytes = data_.ConsumeBytes<uint8_t>(data_.ConsumeIntegralInRange(0, 64));
        }
        std::vector<double> before;
        for (uint32_t i = 0; i < kParameters; ++i) {
            before.push_back(clap_.parameter(i));
        }
        const clap::InputStream in = {&stream, readStream};
        // A load must take exactly one whole chunk, where the VST 2.4 call also takes a longer
        // one. The failure has to lie past kChunkSize and not at it, because the plug-in must read
        // once more after the last byte to learn that the stream ends there.
        const bool whole = stream.bytes.size() == larkvane::kChunkSize && stream.step > 0 &&
                           (stream.failure == 0 || stream.failAt > larkvane::kChunkSize);
        const bool loaded = clap_.state().load(clap_.plugin(), &in);
        require(loaded == whole, "a state load answered wrongly for its stream");
        if (loaded) {
            vst_.setChunk(stream.bytes);
            compareValues();
        } else {
            for (uint32_t i = 0; i < kParameters; ++i) {
                const double now = clap_.parameter(i);
                // A refused load must leave the values as they were to the bit, so a plug-in may
                // not apply parts of a chunk before it has the whole.
                require(std::memcmp(&now, &before[i], sizeof now) == 0,
                        "a refused state changed a value");
            }
        }
    }

    // Works out beforehand whether the save can succeed. With a chunk of 40 bytes and step 16 the
    // writes start at 0, 16 and 32, so failAt 32 breaks the save and 33 does not. The step is
    // tested for 0 first, which also keeps the division valid.
    void saveState() {
        Stream stream = someStream();
        const clap::OutputStream out = {&stream, writeStream};
        // Writes start at 0, step, 2 step ... below the chunk size; one at or past failAt fails.
        const bool whole =
            stream.step > 0 &&
            (stream.failure != 1 ||
             ((larkvane::kChunkSize - 1) / stream.step) * stream.step < stream.failAt);
        const bool saved = clap_.state().save(clap_.plugin(), &out);
        require(saved == whole, "a state save answered wrongly for its stream");
        if (saved) {
            require(stream.bytes.size() == larkvane::kChunkSize,
                    "a saved state is not a whole chunk");
            if (twin_) {
                require(stream.bytes == vst_.chunk(), "the saved state is not the VST chunk");
            }
        }
    }

    void texts() const {
        const uint32_t id = data_.ConsumeIntegralInRange<uint32_t>(0, kParameters + 1);
        const double value = fuzzhost::interestingDouble(data_);
        const uint32_t capacity = data_.ConsumeIntegralInRange<uint32_t>(0, 40);
        // The extra characters show a write past the capacity, and keep the pointer valid when the
        // capacity is 0.
        std::vector<char> text(capacity + kGuard, '\x5A');
        const bool written =
            clap_.params().valueToText(clap_.plugin(), id, value, text.data(), capacity);
        require(written == (id < kParameters && capacity > 0), "value_to_text answered wrongly");
        for (std::size_t i = capacity; i < text.size(); ++i) {
            require(text[i] == '\x5A', "value_to_text wrote past its capacity");
        }
        if (written) {
            require(std::memchr(text.data(), 0, capacity) != nullptr, "an unterminated text");
        }
        // A whole shown value in range, typed back as it is shown, keeps its text.
        double confirmed = -1.0;
        // Small capacities are left out, as a cut text need not read back. The texts are compared
        // and not the values, because a shown text may have fewer digits than the value.
        if (written && capacity > 8 && value >= 0.0 && value <= 1.0) {
            require(clap_.params().textToValue(clap_.plugin(), id, text.data(), &confirmed),
                    "a shown text was refused");
            char again[16] = {};
            clap_.params().valueToText(clap_.plugin(), id, confirmed, again, sizeof again);
            require(std::strcmp(again, text.data()) == 0, "a shown text typed back shows another");
        }
        const std::string typed = data_.ConsumeRandomLengthString(24);
        // Outside 0..1, so a value written along with a refusal is noticed. Whether random text is
        // accepted is left open; only the answer and the value must fit together.
        double parsed = -7.0;
        if (clap_.params().textToValue(clap_.plugin(), id, typed.c_str(), &parsed)) {
            require(id < kParameters && parsed >= 0.0 && parsed <= 1.0,
                    "text_to_value out of range");
        } else {
            require(parsed == -7.0, "a refused text_to_value wrote a value");
        }
    }

    // A block without a usable pair of channels: refused, its events applied, nothing moved.
    void unusableBlock() {
        const std::vector<Change> changes = someChanges(data_, 64);
        listEvents(changes, events_);
        float sample[2] = {0.0f, 0.0f};
        // Either two channels are stated and the second is null, or only one channel is stated.
        // The port count drawn below may also be 0.
        float* channels[2] = {&sample[0], data_.ConsumeBool() ? nullptr : &sample[1]};
        clap::AudioBuffer buffer = {channels, nullptr, channels[1] == nullptr ? 2u : 1u, 0, 0};
        const uint32_t ports = data_.ConsumeIntegralInRange<uint32_t>(0, 1);
        const clap::Process process = {-1,    1,     nullptr,        &buffer, &buffer,
                                       ports, ports, events_.list(), nullptr};
        require(clap_.process(process) == clap::kProcessError, "an unusable block was run");
        require(sample[0] == 0.0f && sample[1] == 0.0f, "an unusable block wrote samples");
        // The times reach up to 66 although the block has a single frame, and still the changes
        // must be in force in spite of the error answer.
        for (const Change& c : changes) {
            applyToVst(c);
        }
        compareValues();
    }

    // Stopped and started again, or deactivated and activated at the same rate: nothing heard.
    void restart() const {
        const clap::Plugin* p = clap_.plugin();
        p->stopProcessing(p);
        if (data_.ConsumeBool()) {
            p->deactivate(p);
            require(p->activate(p, 44100.0, 1, kMaxFrames), "activate refused");
        }
        require(p->startProcessing(p), "start_processing refused");
    }

    // A reference, so const methods can draw from it too; the provider must outlive the session.
    FuzzedDataProvider& data_;
    Instance vst_;
    ClapInstance clap_;
    ClapEventList events_;
    bool twin_ = true;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    // Capturing by reference works because onFreshThread returns only when the work is done. The
    // session is built, used and closed on that one thread.
    fuzzhost::onFreshThread([&] {
        Session session(data);
        // A provider without bytes left answers with the lowest value of each range, so going on
        // would only repeat the same empty block.
        for (int calls = 0; calls < 64 && data.remaining_bytes() > 0; ++calls) {
            session.step();
        }
    });
    return 0;
}
