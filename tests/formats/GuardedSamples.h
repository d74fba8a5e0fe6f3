#pragma once

#include <cstddef>
#include <vector>

namespace formattest {

// Audio samples between two guard zones. A write into a guard shows in guardsIntact(); under
// AddressSanitizer the guards are also poisoned, so a read there stops the test.
class GuardedSamples {
  public:
    static constexpr std::size_t kGuardFrames = 16;

    explicit GuardedSamples(std::size_t frames);
    ~GuardedSamples();
    GuardedSamples(const GuardedSamples&) = delete;
    GuardedSamples& operator=(const GuardedSamples&) = delete;

    float* data() { return storage_.data() + kGuardFrames; }
    const float* data() const { return storage_.data() + kGuardFrames; }
    std::size_t size() const { return frames_; }
    bool guardsIntact() const;
    // The samples and the guards, bit for bit.
    bool sameAs(const GuardedSamples& other) const;

  private:
    void poisonGuards(bool poisoned) const;

    std::size_t frames_;
    std::vector<float> storage_;
};

} // namespace formattest
