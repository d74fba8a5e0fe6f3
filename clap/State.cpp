// The saved state is the VST 2.4 module's chunk, byte for byte, so a setting moves between the
// formats. Streams may move any number of bytes per call.

#include "ClapPlugin.h"
#include "Extensions.h"
#include "core/ExactChunk.h"

#include <cstdint>

namespace larkvane {

namespace {

bool saveState(const clap::Plugin* plugin, const clap::OutputStream* stream) {
    ClapPlugin* instance = ClapPlugin::of(plugin);
    if (instance == nullptr || stream == nullptr || stream->write == nullptr) {
        return false;
    }
    return saveChunk(instance->core(), [stream](const uint8_t* bytes, std::size_t wanted) {
        return stream->write(stream, bytes, wanted);
    });
}

bool loadState(const clap::Plugin* plugin, const clap::InputStream* stream) {
    ClapPlugin* instance = ClapPlugin::of(plugin);
    if (instance == nullptr || stream == nullptr || stream->read == nullptr) {
        return false;
    }
    return restoreExactChunk(instance->core(), [stream](uint8_t* bytes, std::size_t wanted) {
        return stream->read(stream, bytes, wanted);
    });
}

constexpr clap::PluginState kState = {saveState, loadState};

} // namespace

const clap::PluginState* stateExtension() noexcept {
    return &kState;
}

} // namespace larkvane
