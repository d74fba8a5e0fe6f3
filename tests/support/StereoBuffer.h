#pragma once

// Two channels of samples as a host hands them over, and the test signal the engine tests use.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace larkvane::test {

// Two channels of one sample type, with the pointer arrays a host hands over.
template <typename Sample> struct StereoBuffer {
    std::vector<Sample> left, right;
    Sample* channels[2];

    explicit StereoBuffer(std::size_t frames, Sample fill = 0)
        : left(frames, fill), right(frames, fill) {
        channels[0] = left.data();
        channels[1] = right.data();
    }
    StereoBuffer(const StereoBuffer& other) : left(other.left), right(other.right) {
        channels[0] = left.data();
        channels[1] = right.data();
    }
    StereoBuffer& operator=(const StereoBuffer&) = delete;
    std::size_t frames() const { return left.size(); }
};

// Noise with a few louder stretches and an exact-silence stretch, as floats so both paths
// can take the very same values.
inline StereoBuffer<float> testSignal(std::size_t frames, uint32_t seed, float level = 0.5f) {
    StereoBuffer<float> b(frames);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-level, level);
    for (std::size_t i = 0; i < frames; ++i) {
        const bool silent = (i / 64) % 7 == 3;
        const float loud = (i / 256) % 5 == 1 ? 4.0f : 1.0f;
        b.left[i] = silent ? 0.0f : dist(gen) * loud;
        b.right[i] = silent ? 0.0f : dist(gen);
    }
    return b;
}

inline StereoBuffer<double> widened(const StereoBuffer<float>& in) {
    StereoBuffer<double> out(in.frames());
    for (std::size_t i = 0; i < in.frames(); ++i) {
        out.left[i] = in.left[i];
        out.right[i] = in.right[i];
    }
    return out;
}

} // namespace larkvane::test
