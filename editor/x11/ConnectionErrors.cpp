/*
 * Keeps one process-wide list that pairs each watched connection with an error tally. watchErrors
 * adds the entry and installs countError as the hook, Xlib calls the hook as it reads errors, and
 * errorCount looks the tally up. The list's mutex lets connections driven from different threads
 * share it.
 */
#include "ConnectionErrors.h"

#include "XlibLibrary.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace larkvane::editor::x11 {

namespace {

// Error codes are one byte on the wire.
constexpr int kErrorCodes = 256;

struct Counts {
    std::mutex mutex;
    std::vector<std::pair<Display*, long>> counts;
};

Counts& counts() {
    static Counts all;
    return all;
}

Bool countError(Display* display, XErrorEvent* event, void*) {
    Counts& all = counts();
    const std::lock_guard<std::mutex> lock(all.mutex);
    for (auto& [watched, count] : all.counts) {
        if (watched == display) {
            ++count;
        }
    }
    std::fprintf(stderr, "Larkvane editor: X error %d on request %d.%d\n", event->error_code,
                 event->request_code, event->minor_code);
    return False; // handled: Xlib's process-wide handler never sees it
}

} // namespace

void watchErrors(Display* display) {
    {
        // The entry goes in before the hooks, so the first error finds a tally to raise. The block
        // ends the lock before the calls into Xlib.
        Counts& all = counts();
        const std::lock_guard<std::mutex> lock(all.mutex);
        all.counts.emplace_back(display, 0);
    }
    for (int code = 0; code < kErrorCodes; ++code) {
        xlib()->setWireToError(display, code, countError);
    }
}

// A later connection may get the same Display address; an entry left behind would hand it the old
// tally.
void forgetErrors(Display* display) {
    Counts& all = counts();
    const std::lock_guard<std::mutex> lock(all.mutex);
    all.counts.erase(std::remove_if(all.counts.begin(), all.counts.end(),
                                    [&](const auto& entry) { return entry.first == display; }),
                     all.counts.end());
}

// Sees only errors Xlib has already read, so sync first to learn how the latest requests fared. An
// unwatched connection gives 0.
long errorCount(Display* display) {
    Counts& all = counts();
    const std::lock_guard<std::mutex> lock(all.mutex);
    for (const auto& [watched, count] : all.counts) {
        if (watched == display) {
            return count;
        }
    }
    return 0;
}

} // namespace larkvane::editor::x11
