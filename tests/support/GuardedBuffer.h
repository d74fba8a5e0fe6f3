#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace larkvane::test {

// A buffer with guard bytes on both sides, to see what a request writes and where.
class GuardedBuffer {
  public:
    static constexpr unsigned char kGuard = 0xA5;
    static constexpr unsigned char kFill = 0xCC;
    static constexpr std::size_t kGuardSize = 32;

    explicit GuardedBuffer(std::size_t size);
    char* data() { return reinterpret_cast<char*>(bytes_.data() + kGuardSize); }
    std::size_t size() const { return size_; }
    bool guardsIntact() const;
    bool untouched() const; // guards and contents exactly as they were filled
    bool terminated() const;
    std::string text() const;         // up to the first zero within the buffer
    std::size_t bytesWritten() const; // last changed position + 1, 0 if none

  private:
    std::size_t size_;
    std::vector<unsigned char> bytes_;
};

} // namespace larkvane::test
