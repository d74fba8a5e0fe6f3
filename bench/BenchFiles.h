#pragma once

// The renderer benchmarks' input: 32-bit float stereo WAV files in a folder of their own.

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace larkvane::bench {

// `frames` frames at `sampleRate`, frame i being stereoFrame(i) as a left, right pair.
template <typename StereoFrame>
void writeStereoWav(const std::string& path, int sampleRate, int64_t frames,
                    StereoFrame stereoFrame) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path);
    }
    constexpr int64_t kBlock = 4096;
    std::vector<float> block(2 * kBlock);
    for (int64_t at = 0; at < frames; at += kBlock) {
        const int64_t n = std::min(kBlock, frames - at);
        for (int64_t i = 0; i < n; ++i) {
            const std::pair<float, float> lr = stereoFrame(at + i);
            block[static_cast<std::size_t>(2 * i)] = lr.first;
            block[static_cast<std::size_t>(2 * i + 1)] = lr.second;
        }
        sf_writef_float(file, block.data(), n);
    }
    sf_close(file);
}

// A fresh folder under /tmp, removed with everything in it afterwards.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& prefix) {
        std::string name = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for " + prefix);
        }
        path_ = name;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace larkvane::bench
