// One stereo main input and one stereo main output, a pair the host may run in place.

#include "Extensions.h"

#include "core/HostText.h"
#include "core/PortNames.h"

#include <cstring>

namespace larkvane {

namespace {

constexpr clap::Id kMainPortId = 0;

uint32_t portCount(const clap::Plugin*, bool) {
    return 1;
}

bool portInfo(const clap::Plugin*, uint32_t index, bool isInput, clap::AudioPortInfo* info) {
    if (index != 0 || info == nullptr) {
        return false;
    }
    std::memset(info, 0, sizeof *info);
    info->id = kMainPortId;
    copyHostText(info->name, busName(isInput), clap::kNameSize - 1);
    // The two sizes may not be mixed: one block is one sample size throughout.
    info->flags =
        clap::kPortIsMain | clap::kPortSupports64Bits | clap::kPortRequiresCommonSampleSize;
    info->channelCount = 2;
    info->portType = clap::kPortStereo;
    info->inPlacePair = kMainPortId;
    return true;
}

constexpr clap::PluginAudioPorts kAudioPorts = {portCount, portInfo};

} // namespace

const clap::PluginAudioPorts* audioPortsExtension() noexcept {
    return &kAudioPorts;
}

} // namespace larkvane
