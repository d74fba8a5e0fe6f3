// The saved state is the VST 2.4 module's chunk, byte for byte, so a setting moves between the
// formats. Streams may move any number of bytes per call.

#include "ClapPlugin.h"
#include "Extensions.h"
#include "core/StateChunk.h"

#include <cstdint>

namespace larkvane {

namespace {

bool saveState(const clap::Plugin* plugin, const clap::OutputStream* stream) {
    ClapPlugin* instance = ClapPlugin::of(plugin);
    if (instance == nullptr || stream == nullptr || stream->write == nullptr) {
        return false;
    }
    const uint8_t* chunk = instance->core().getChunk();
    uint64_t written = 0;
    while (written < kChunkSize) {
        const uint64_t wanted = kChunkSize - written;
        const int64_t moved = stream->write(stream, chunk + written, wanted);
        // A stream that takes nothing would hold the host here for ever.
        if (moved <= 0 || static_cast<uint64_t>(moved) > wanted) {
            return false;
        }
        written += static_cast<uint64_t>(moved);
    }
    return true;
}

// Reads until the buffer is full or the stream ends; -1 when the stream fails or claims more
// than it was asked for.
int64_t readUpTo(const clap::InputStream* stream, uint8_t* buffer, uint64_t size) {
    uint64_t got = 0;
    while (got < size) {
        const uint64_t wanted = size - got;
        const int64_t moved = stream->read(stream, buffer + got, wanted);
        if (moved == 0) {
            break;
        }
        if (moved < 0 || static_cast<uint64_t>(moved) > wanted) {
            return -1;
        }
        got += static_cast<uint64_t>(moved);
    }
    return static_cast<int64_t>(got);
}

// Exactly one chunk, then the end of the stream: shorter, longer or failing data is not a state
// of ours, and restoring part of it would mix two settings.
bool loadState(const clap::Plugin* plugin, const clap::InputStream* stream) {
    ClapPlugin* instance = ClapPlugin::of(plugin);
    if (instance == nullptr || stream == nullptr || stream->read == nullptr) {
        return false;
    }
    uint8_t chunk[kChunkSize + 1];
    if (readUpTo(stream, chunk, sizeof chunk) != static_cast<int64_t>(kChunkSize)) {
        return false;
    }
    return instance->core().setChunk(chunk, kChunkSize);
}

constexpr clap::PluginState kState = {saveState, loadState};

} // namespace

const clap::PluginState* stateExtension() noexcept {
    return &kState;
}

} // namespace larkvane
