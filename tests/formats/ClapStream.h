/*
 * Plays the host's side of CLAP state streams, so that a test decides how loading and saving are
 * cut up. Both callback structs lead back to the object through ctx and end in move(), which
 * checks the failure settings before it touches data. Reading and writing share one position, and
 * writing appends to bytes.
 */
#pragma once

#include "tests/support/GuardedBuffer.h"
#include "tools/host/ClapHost.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace formattest {

// A stream with guard zones around every piece it moves, moving at most `step` bytes per call;
// it can fail at a given byte or claim more than it was asked for.
struct ClapStream {
    std::vector<uint8_t> bytes;
    std::size_t position = 0;
    std::size_t step = 1;
    std::size_t failAt = SIZE_MAX;
    bool overclaim = false;
    bool guardsHeld = true;

    int64_t move(void* buffer, uint64_t size, bool reading) {
        // Tested only as a call starts: with step 5 and failAt 8, full-sized calls at 0 and 5
        // succeed and the one at 10 fails.
        if (position >= failAt) {
            return -1;
        }
        if (overclaim) {
            return static_cast<int64_t>(size) + 1;
        }
        std::size_t n = std::min<std::size_t>(step, static_cast<std::size_t>(size));
        if (reading && position >= bytes.size()) {
            return 0;
        }
        if (n == 0) {
            return 0;
        }
        if (reading) {
            n = std::min(n, bytes.size() - position);
            larkvane::test::GuardedBuffer piece(n);
            std::memcpy(piece.data(), bytes.data() + position, n);
            std::memcpy(buffer, piece.data(), n);
            guardsHeld = guardsHeld && piece.guardsIntact();
        } else {
            larkvane::test::GuardedBuffer piece(n);
            std::memcpy(piece.data(), buffer, n);
            bytes.insert(bytes.end(), piece.data(), piece.data() + n);
        }
        position += n;
        return static_cast<int64_t>(n);
    }
    clap::InputStream input() {
        // The lambda captures nothing and finds the object through ctx, so this ClapStream must
        // stay in place while the struct is in use.
        return {this, [](const clap::InputStream* s, void* b, uint64_t n) {
                    return static_cast<ClapStream*>(s->ctx)->move(b, n, true);
                }};
    }
    clap::OutputStream output() {
        return {this, [](const clap::OutputStream* s, const void* b, uint64_t n) {
                    return static_cast<ClapStream*>(s->ctx)->move(const_cast<void*>(b), n, false);
                }};
    }
};

} // namespace formattest
