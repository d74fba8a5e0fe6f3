/*
 * Moves whole byte blocks through a host stream that may take or give them in pieces. Both loops
 * ask for what is left, check the reported count and advance by it: 40 bytes through a stream that
 * moves 16 at a time go as 16, 16 and 8.
 */
#include "StateStream.h"

namespace vst3 {

namespace {

// One call's request: no more than the stream's int32 allows.
int32_t requestSize(std::size_t left) {
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(left);
}

// What the stream says it moved, trusted only within what was asked.
bool movedSome(tresult result, int32_t moved, int32_t asked) {
    // A count of 0 would loop for ever, and one above `asked` would push `done` past the buffer's
    // end.
    return result == kResultOk && moved > 0 && moved <= asked;
}

} // namespace

bool writeWhole(IBStream* stream, const uint8_t* bytes, std::size_t size) noexcept {
    if (stream == nullptr) {
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        const int32_t asked = requestSize(size - done);
        int32_t moved = 0;
        const tresult result = stream->write(const_cast<uint8_t*>(bytes + done), asked, &moved);
        if (!movedSome(result, moved, asked)) {
            return false;
        }
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

std::size_t readUpTo(IBStream* stream, uint8_t* bytes, std::size_t capacity) noexcept {
    if (stream == nullptr) {
        return 0;
    }
    std::size_t done = 0;
    while (done < capacity) {
        const int32_t asked = requestSize(capacity - done);
        int32_t moved = 0;
        const tresult result = stream->read(bytes + done, asked, &moved);
        if (!movedSome(result, moved, asked)) {
            break;
        }
        done += static_cast<std::size_t>(moved);
    }
    // A failed read is no error here: the bytes from earlier calls still count, and the caller
    // judges the total.
    return done;
}

} // namespace vst3
