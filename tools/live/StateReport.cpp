/*
 * Formats the live state as one line of text, and writes such lines to a stream under a lock that
 * all callers share.
 */
#include "StateReport.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace larkvane::live {

std::string stateLine(const ServerFigures& server, const LiveEngine& engine) {
    char text[320];
    int length = 0;
    // A sample rate of 0 leaves the server part out and so avoids the division by it. 64 frames at
    // 48000 Hz give 1000 * 64 / 48000 = 1.33 ms.
    if (server.sampleRate > 0) {
        length = std::snprintf(text, sizeof text,
                               "%" PRIu32 " Hz, %" PRIu32
                               " frames a period (%.2f ms), DSP load %.1f %%, ",
                               server.sampleRate, server.period,
                               1000.0 * server.period / static_cast<double>(server.sampleRate),
                               static_cast<double>(server.dspLoad));
    }
    // Continues over the first part's terminator, or at the start of the buffer while `length` is
    // 0.
    std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                  "%" PRIu64 " xruns since start, %" PRIu64 " frames processed from frame %" PRIu32
                  "%s%s",
                  server.xruns, engine.framesProcessed(), engine.firstFrameTime(),
                  engine.bypassed() ? ", bypassed" : "", engine.muted() ? ", muted" : "");
    return std::string("larkvane: ") + text;
}

void sayLine(std::FILE* stream, const std::string& line) {
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    std::fprintf(stream, "%s\n", line.c_str());
    // Flushed while the lock is held, so a line is handed on before the next begins.
    std::fflush(stream);
}

} // namespace larkvane::live
