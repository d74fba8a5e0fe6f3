/*
 * Fixes the memory layouts and numbers through which a host and a plug-in from different compilers
 * call each other. The host starts at PluginEntry, asks it for a PluginFactory and gets a Plugin
 * from that; further tables are looked up by text id through getExtension, on the plug-in's side
 * and on the host's. Calls on Plugin and Host take the object itself as first argument, with the
 * private state behind it in pluginData or hostData. Field order, widths and padding are the
 * contract, and the 64-bit static_asserts at the end stop a build that shifts them.
 */
#pragma once

// Our own declarations of the CLAP binary interface, as much of it as Larkvane uses: plain C
// layouts of function-pointer tables, natural alignment, the C calling convention.

#include <cstddef>
#include <cstdint>

namespace clap {

using Id = uint32_t;
// Marks "no id": ClapEditor keeps its timer at this value while none is registered.
constexpr Id kInvalidId = 0xFFFFFFFFu;
// Counts the terminating zero, so at most 255 characters fit. It is part of the layout: another
// value would move the fields that follow a name.
constexpr uint32_t kNameSize = 256;
constexpr uint32_t kPathSize = 1024;

struct Version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
// The interface version these declarations follow.
constexpr Version kVersion = {1, 2, 10};

struct Host;
struct Plugin;

struct PluginDescriptor {
    Version version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* pluginVersion;
    const char* description;
    const char* const* features; // ends with a null pointer
};

struct PluginFactory {
    uint32_t (*getPluginCount)(const PluginFactory* factory);
    const PluginDescriptor* (*getPluginDescriptor)(const PluginFactory* factory, uint32_t index);
    const Plugin* (*createPlugin)(const PluginFactory* factory, const Host* host,
                                  const char* pluginId);
};

// getFactory returns an untyped pointer; the id asked for decides which table the caller may cast
// it to.
struct PluginEntry {
    Version version;
    bool (*init)(const char* pluginPath);
    void (*deinit)();
    const void* (*getFactory)(const char* factoryId);
};

struct Host {
    Version version;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* hostVersion;
    // May answer null, so callers test the result before they use the table, and a non-null table
    // may still hold null functions.
    const void* (*getExtension)(const Host* host, const char* extensionId);
    void (*requestRestart)(const Host* host);
    void (*requestProcess)(const Host* host);
    void (*requestCallback)(const Host* host);
};

// Comes first in the event structs here, so a pointer to the header is also a pointer to the whole
// event. A reader must check spaceId and type before casting to the larger struct.
struct EventHeader {
    uint32_t size; // of the whole event
    uint32_t time; // frame in the block
    uint16_t spaceId;
    uint16_t type;
    uint32_t flags;
};
// Type numbers have a meaning only within their space: 5 is a parameter value in this one.
constexpr uint16_t kCoreEventSpace = 0;
constexpr uint16_t kEventParamValue = 5;

struct EventParamValue {
    EventHeader header;
    Id paramId;
    void* cookie;
    // This field and the next three narrow the change to certain notes; -1 in them leaves it open,
    // which is how the editor sends a change for the whole instance.
    int32_t noteId;
    int16_t portIndex;
    int16_t channel;
    int16_t key;
    double value;
};

struct InputEvents {
    void* ctx;
    uint32_t (*size)(const InputEvents* list);
    const EventHeader* (*get)(const InputEvents* list, uint32_t index);
};

struct OutputEvents {
    void* ctx;
    // False means the host did not take the event, and the sender still has it to offer again.
    bool (*tryPush)(const OutputEvents* list, const EventHeader* event);
};

// Channels are separate arrays, reached through a list of channel pointers: data32 for float
// samples, data64 for double.
struct AudioBuffer {
    float** data32;
    double** data64;
    uint32_t channelCount;
    uint32_t latency;
    // One bit per channel, bit 0 for the first: the value 3 marks both channels of a stereo buffer
    // as constant over the block.
    uint64_t constantMask;
};

struct Process {
    int64_t steadyTime;
    uint32_t framesCount;
    const void* transport;
    const AudioBuffer* audioInputs;
    // Not const, unlike the inputs: the plug-in writes constantMask here as well as the samples.
    AudioBuffer* audioOutputs;
    uint32_t audioInputsCount;
    uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

// The fixed int32_t base matches the return type of Plugin::process, so the values cross the
// interface unchanged.
enum ProcessStatus : int32_t {
    kProcessError = 0,
    kProcessContinue = 1,
    kProcessContinueIfNotQuiet = 2,
    kProcessTail = 3,
    kProcessSleep = 4,
};

struct Plugin {
    const PluginDescriptor* desc;
    // The plug-in's own pointer, from which ClapPlugin::of gets back to the instance.
    void* pluginData;
    bool (*init)(const Plugin* plugin);
    void (*destroy)(const Plugin* plugin);
    bool (*activate)(const Plugin* plugin, double sampleRate, uint32_t minFrames,
                     uint32_t maxFrames);
    void (*deactivate)(const Plugin* plugin);
    bool (*startProcessing)(const Plugin* plugin);
    void (*stopProcessing)(const Plugin* plugin);
    void (*reset)(const Plugin* plugin);
    int32_t (*process)(const Plugin* plugin, const Process* process);
    const void* (*getExtension)(const Plugin* plugin, const char* extensionId);
    void (*onMainThread)(const Plugin* plugin);
};

// Single bits, joined with |: the main port here reports 1 | 2 | 8 = 11.
constexpr uint32_t kPortIsMain = 1;
constexpr uint32_t kPortSupports64Bits = 2;
constexpr uint32_t kPortPrefers64Bits = 4;
constexpr uint32_t kPortRequiresCommonSampleSize = 8;

struct AudioPortInfo {
    Id id;
    char name[kNameSize];
    uint32_t flags;
    uint32_t channelCount;
    const char* portType;
    // Names the port of the other direction that may share its buffers with this one; kInvalidId
    // stands for none.
    Id inPlacePair;
};

struct PluginAudioPorts {
    uint32_t (*count)(const Plugin* plugin, bool isInput);
    bool (*get)(const Plugin* plugin, uint32_t index, bool isInput, AudioPortInfo* info);
};

constexpr uint32_t kParamIsAutomatable = 1u << 5;

struct ParamInfo {
    Id id;
    uint32_t flags;
    void* cookie;
    char name[kNameSize];
    char module[kPathSize];
    double minValue;
    double maxValue;
    double defaultValue;
};

// getInfo counts through parameters by index, while getValue and the text calls take the id that
// getInfo reported. The two need not be the same number.
struct PluginParams {
    uint32_t (*count)(const Plugin* plugin);
    bool (*getInfo)(const Plugin* plugin, uint32_t paramIndex, ParamInfo* info);
    bool (*getValue)(const Plugin* plugin, Id paramId, double* value);
    bool (*valueToText)(const Plugin* plugin, Id paramId, double value, char* display,
                        uint32_t capacity);
    bool (*textToValue)(const Plugin* plugin, Id paramId, const char* display, double* value);
    // Carries parameter events both ways without audio, for times when no process call would bring
    // them.
    void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

// Bytes moved, 0 at the end of an input stream, -1 on error.
struct InputStream {
    void* ctx;
    // Signed although size is unsigned, so that -1 can be told from a byte count. Fewer bytes than
    // asked for may be moved, which leaves the caller to loop.
    int64_t (*read)(const InputStream* stream, void* buffer, uint64_t size);
};
struct OutputStream {
    void* ctx;
    int64_t (*write)(const OutputStream* stream, const void* buffer, uint64_t size);
};

struct PluginState {
    bool (*save)(const Plugin* plugin, const OutputStream* stream);
    bool (*load)(const Plugin* plugin, const InputStream* stream);
};

struct PluginLatency {
    uint32_t (*get)(const Plugin* plugin);
};

struct PluginTail {
    uint32_t (*get)(const Plugin* plugin);
};

// Ids are matched by their characters, not by address, since host and plug-in each hold their own
// copy of the text.
constexpr const char* kPluginFactoryId = "clap.plugin-factory";
constexpr const char* kExtAudioPorts = "clap.audio-ports";
constexpr const char* kExtParams = "clap.params";
constexpr const char* kExtState = "clap.state";
constexpr const char* kExtLatency = "clap.latency";
constexpr const char* kExtTail = "clap.tail";
constexpr const char* kPortStereo = "stereo";

// The editor: the host's window, the plug-in's gui table and the host's, timers and descriptors
// the host watches for it, and the gestures that bracket its edits.
constexpr uint16_t kEventParamGestureBegin = 7;
constexpr uint16_t kEventParamGestureEnd = 8;

struct EventParamGesture {
    EventHeader header;
    Id paramId;
};

constexpr const char* kWindowApiX11 = "x11";
constexpr const char* kWindowApiWin32 = "win32";

// api says which union member is valid, so it must be compared before a handle is read.
struct Window {
    const char* api;
    union {
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct GuiResizeHints {
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    uint32_t aspectRatioWidth;
    uint32_t aspectRatioHeight;
};

struct PluginGui {
    bool (*isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
    bool (*getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
    bool (*create)(const Plugin* plugin, const char* api, bool isFloating);
    void (*destroy)(const Plugin* plugin);
    bool (*setScale)(const Plugin* plugin, double scale);
    bool (*getSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*canResize)(const Plugin* plugin);
    bool (*getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
    // Both sides are read and written: the host passes a wish and gets back the nearest size the
    // editor accepts.
    bool (*adjustSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*setSize)(const Plugin* plugin, uint32_t width, uint32_t height);
    bool (*setParent)(const Plugin* plugin, const Window* window);
    bool (*setTransient)(const Plugin* plugin, const Window* window);
    void (*suggestTitle)(const Plugin* plugin, const char* title);
    bool (*show)(const Plugin* plugin);
    bool (*hide)(const Plugin* plugin);
};

struct HostGui {
    void (*resizeHintsChanged)(const Host* host);
    bool (*requestResize)(const Host* host, uint32_t width, uint32_t height);
    bool (*requestShow)(const Host* host);
    bool (*requestHide)(const Host* host);
    void (*closed)(const Host* host, bool wasDestroyed);
};

struct PluginTimerSupport {
    void (*onTimer)(const Plugin* plugin, Id timerId);
};

struct HostTimerSupport {
    // The host picks the id and writes it through timerId; the same id comes back in onTimer and
    // is needed to unregister.
    bool (*registerTimer)(const Host* host, uint32_t periodMs, Id* timerId);
    bool (*unregisterTimer)(const Host* host, Id timerId);
};

constexpr uint32_t kPosixFdRead = 1;
constexpr uint32_t kPosixFdWrite = 2;
constexpr uint32_t kPosixFdError = 4;

struct PluginPosixFdSupport {
    void (*onFd)(const Plugin* plugin, int fd, uint32_t flags);
};

struct HostPosixFdSupport {
    // The descriptor itself is the key for later calls, so it must be unregistered before it is
    // closed or its number can be reused.
    bool (*registerFd)(const Host* host, int fd, uint32_t flags);
    bool (*modifyFd)(const Host* host, int fd, uint32_t flags);
    bool (*unregisterFd)(const Host* host, int fd);
};

// Found under the same id as PluginParams, "clap.params": asked of the host it gives this table,
// asked of the plug-in the other.
struct HostParams {
    void (*rescan)(const Host* host, uint32_t flags);
    void (*clear)(const Host* host, Id paramId, uint32_t flags);
    void (*requestFlush)(const Host* host);
};

constexpr const char* kExtGui = "clap.gui";
constexpr const char* kExtTimerSupport = "clap.timer-support";
constexpr const char* kExtPosixFdSupport = "clap.posix-fd-support";

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// The layouts as the interface defines them on 64-bit machines.
static_assert(sizeof(PluginEntry) == 40 && offsetof(PluginEntry, getFactory) == 32);
static_assert(sizeof(PluginFactory) == 24);
// Version takes 12 bytes and the pointers after it align to 8, so they start at 16: eight of them
// put features at 80, and the ninth ends at 88.
static_assert(sizeof(PluginDescriptor) == 88 && offsetof(PluginDescriptor, features) == 80);
static_assert(sizeof(Plugin) == 96 && offsetof(Plugin, onMainThread) == 88);
static_assert(sizeof(Host) == 88 && offsetof(Host, requestCallback) == 80);
static_assert(sizeof(Process) == 64 && offsetof(Process, outEvents) == 56);
static_assert(sizeof(AudioBuffer) == 32 && offsetof(AudioBuffer, constantMask) == 24);
static_assert(sizeof(InputEvents) == 24 && sizeof(OutputEvents) == 16);
static_assert(sizeof(EventHeader) == 16 && offsetof(EventHeader, flags) == 12);
// paramId ends at 20 and cookie waits until 24; key ends at 42 and value waits until 48.
static_assert(sizeof(EventParamValue) == 56 && offsetof(EventParamValue, value) == 48);
static_assert(offsetof(EventParamValue, key) == 40);
// The id and name fill 260 bytes, flags and channelCount reach 268, and portType aligns up to 272.
// The four bytes after inPlacePair pad the size to 288.
static_assert(sizeof(AudioPortInfo) == 288 && offsetof(AudioPortInfo, inPlacePair) == 280);
static_assert(offsetof(AudioPortInfo, portType) == 272);
// 16 bytes before name, then 256 + 1024, give 1296 for minValue; three doubles make 1320.
static_assert(sizeof(ParamInfo) == 1320 && offsetof(ParamInfo, minValue) == 1296);
static_assert(sizeof(PluginParams) == 48 && sizeof(PluginState) == 16);
static_assert(sizeof(InputStream) == 16 && sizeof(OutputStream) == 16);
// unsigned long has 4 bytes on 64-bit Windows and 8 on Linux; the pointers in the union keep its
// size at 8 on both.
static_assert(sizeof(Window) == 16 && offsetof(Window, x11) == 8);
// Three one-byte bools and one byte of padding come before the first ratio at 4.
static_assert(sizeof(GuiResizeHints) == 12 && offsetof(GuiResizeHints, aspectRatioWidth) == 4);
static_assert(sizeof(PluginGui) == 120 && offsetof(PluginGui, setParent) == 80);
static_assert(offsetof(PluginGui, hide) == 112);
static_assert(sizeof(HostGui) == 40 && offsetof(HostGui, closed) == 32);
static_assert(sizeof(PluginTimerSupport) == 8 && sizeof(HostTimerSupport) == 16);
static_assert(sizeof(PluginPosixFdSupport) == 8 && sizeof(HostPosixFdSupport) == 24);
static_assert(sizeof(HostParams) == 24 && offsetof(HostParams, requestFlush) == 16);
// No member needs more than 4-byte alignment, so 16 + 4 stays 20 without padding.
static_assert(sizeof(EventParamGesture) == 20);
#endif

} // namespace clap
