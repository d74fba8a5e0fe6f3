/*
 * The binary contract between a host and a plug-in's component. Objects and structs cross a module
 * boundary, so the order of fields and of virtual methods is fixed. A host initializes the object,
 * looks up buses by type, direction and index, activates those it wants, then switches the
 * component on with setActive. Saved settings travel through setState and getState as a byte
 * stream.
 */
#pragma once

// The processing side of a plug-in as a host sees it first: set-up, buses and state.

#include "Vst3Stream.h"

namespace vst3 {

class IPluginBase : public FUnknown {
  public:
    virtual tresult VST3_API initialize(FUnknown* context) = 0;
    virtual tresult VST3_API terminate() = 0;

  protected:
    // Protected and non-virtual, so deleting through the interface does not compile and no
    // destructor entry shifts the virtual table.
    ~IPluginBase() = default;
};

constexpr int32_t kAudio = 0;
constexpr int32_t kEvent = 1;
constexpr int32_t kInput = 0;
constexpr int32_t kOutput = 1;
constexpr int32_t kMain = 0;
constexpr int32_t kAux = 1;
constexpr uint32_t kDefaultActive = 1;

struct BusInfo {
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};
// The name takes 128 units of 2 bytes after three 4-byte fields: 12 + 256 = 268.
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268, "bus layout");

struct RoutingInfo {
    int32_t mediaType;
    int32_t busIndex;
    int32_t channel;
};

class IComponent : public IPluginBase {
  public:
    virtual tresult VST3_API getControllerClassId(TUID classId) = 0;
    virtual tresult VST3_API setIoMode(int32_t mode) = 0;
    virtual int32_t VST3_API getBusCount(int32_t type, int32_t direction) = 0;
    virtual tresult VST3_API getBusInfo(int32_t type, int32_t direction, int32_t index,
                                        BusInfo& bus) = 0;
    virtual tresult VST3_API getRoutingInfo(RoutingInfo& in, RoutingInfo& out) = 0;
    virtual tresult VST3_API activateBus(int32_t type, int32_t direction, int32_t index,
                                         TBool state) = 0;
    virtual tresult VST3_API setActive(TBool state) = 0;
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;

  protected:
    ~IComponent() = default;
};

constexpr Uid kIPluginBaseIid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
constexpr Uid kIComponentIid = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

} // namespace vst3
