#pragma once

#include <cstddef>
#include <string>

namespace larkvane::host {

// Where a plug-in writes a text for its host. Real plug-ins write past the interface's limits
// (8 characters for a parameter text), so the buffer is far larger than any limit, and guard
// bytes behind it show a plug-in that wrote past even that.
class GuardedText {
  public:
    static constexpr std::size_t kCapacity = 4096;

    GuardedText();
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    char* data() { return bytes_; }
    bool guardsIntact() const;
    // Up to the first zero, at most `limit` characters: what a host shows.
    std::string text(std::size_t limit) const;

  private:
    static constexpr std::size_t kGuardSize = 64;
    static constexpr char kGuard = static_cast<char>(0xA5);
    char bytes_[kCapacity + kGuardSize];
};

} // namespace larkvane::host
