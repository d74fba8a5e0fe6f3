/*
 * Answers a VST 2 host by handing its requests to the plug-in core, the peak meters and the
 * editor. Audio, parameters, the program name and the chunk all meet in the one core, and the
 * editor reads its values back through this same instance, so both sides see one state. Audio
 * blocks pass the meters on the way in and on the way out.
 */
#include "Larkvane.h"

#include "core/DisplayText.h"
#include "core/HostText.h"
#include "core/LatencyAndTail.h"

namespace larkvane {

static_assert(kProgramNameLength == vst::kMaxProgNameLen, "program names fit the host's buffer");

// The editor host only stores its reference to this instance, which is not fully built at that
// point, so its constructor must not call through it.
Larkvane::Larkvane(vst::audioMasterCallback host) noexcept
    : AudioEffectX(host, 0, kParameterCount), core_(), capabilities_(), meters_(),
      editorHost_(*this), editorRect_() {
    capabilities_ = {"plugAsChannelInsert", "plugAsSend", "x2in2out"};
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kVst2UniqueId);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    programsAreChunks(true);
    setInitialDelay(static_cast<int32_t>(kLatencyFrames));
    hasEditor(true);
}

Larkvane::~Larkvane() = default;

namespace {

// Input peaks before the block, output peaks after: a host may process in place.
template <typename Sample>
void processMetered(PluginCore& core, PeakMeters& meters, Sample** inputs, Sample** outputs,
                    int32_t frames) {
    // A null array skips only its own metering; the core still gets the call.
    if (inputs != nullptr) {
        meters.record(inputs[0], inputs[1], nullptr, nullptr, frames);
    }
    core.process(inputs, outputs, frames);
    if (outputs != nullptr) {
        meters.record(nullptr, nullptr, outputs[0], outputs[1], frames);
    }
}

} // namespace

void Larkvane::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    // The base class just stores the rate the host sets, so a new rate reaches the core here, with
    // the next block.
    core_.setSampleRate(getSampleRate());
    processMetered(core_, meters_, inputs, outputs, sampleFrames);
}

void Larkvane::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) {
    core_.setSampleRate(getSampleRate());
    processMetered(core_, meters_, inputs, outputs, sampleFrames);
}

void Larkvane::setParameter(int32_t index, float value) {
    core_.setParameter(index, value);
}

float Larkvane::getParameter(int32_t index) {
    return core_.getParameter(index);
}

void Larkvane::setProgramName(char* name) {
    core_.setProgramName(name);
}

void Larkvane::getProgramName(char* name) {
    copyHostText(name, core_.programName(), vst::kMaxProgNameLen);
}

void Larkvane::getParameterLabel(int32_t index, char* label) {
    // An index outside the table leaves the host's buffer as it was.
    if (const ParameterInfo* parameter = findParameter(index)) {
        copyHostText(label, parameter->label, vst::kMaxParamStrLen);
    }
}

void Larkvane::getParameterDisplay(int32_t index, char* text) {
    if (isValidParameterIndex(index)) {
        writeDisplayText(core_.getParameter(index), text, vst::kMaxParamStrLen);
    }
}

void Larkvane::getParameterName(int32_t index, char* text) {
    if (const ParameterInfo* parameter = findParameter(index)) {
        copyHostText(text, parameter->name, vst::kMaxParamStrLen);
    }
}

// Bank and preset requests get the same chunk: the core's own pointer, with no copy made here, and
// its size in bytes.
int32_t Larkvane::getChunk(void** data, bool) {
    *data = const_cast<uint8_t*>(core_.getChunk());
    return static_cast<int32_t>(kChunkSize);
}

int32_t Larkvane::setChunk(void* data, int32_t byteSize, bool) {
    // Tested before the cast, since -1 would turn into the largest std::size_t.
    if (byteSize >= 0) {
        core_.setChunk(data, static_cast<std::size_t>(byteSize));
    }
    return 0;
}

bool Larkvane::getEffectName(char* name) {
    copyHostText(name, kPluginName, vst::kMaxEffectNameLen);
    return true;
}

bool Larkvane::getVendorString(char* text) {
    copyHostText(text, kVendorName, vst::kMaxVendorStrLen);
    return true;
}

bool Larkvane::getProductString(char* text) {
    copyHostText(text, kProductName, vst::kMaxProductStrLen);
    return true;
}

int32_t Larkvane::getVendorVersion() {
    return kVendorVersion;
}

int32_t Larkvane::canDo(const char* text) {
    // "plugAsSend" answers 1; a name not in the list answers -1, a plain no, where the base
    // class's 0 means unknown.
    for (const char* capability : capabilities_) {
        if (sameText(text, capability)) {
            return 1;
        }
    }
    return -1;
}

int32_t Larkvane::getPlugCategory() {
    return vst::kPlugCategEffect;
}

bool Larkvane::editGetRect(vst::ERect** rect) {
    int width = 0, height = 0;
    // The rectangle is a member because the host reads it after this call returns; the next call
    // overwrites it.
    editor_.size(width, height);
    editorRect_.top = 0;
    editorRect_.left = 0;
    editorRect_.bottom = static_cast<int16_t>(height);
    editorRect_.right = static_cast<int16_t>(width);
    *rect = &editorRect_;
    return true;
}

bool Larkvane::editOpen(void* parent) {
    if (!editor_.open(editorHost_, &meters_, reinterpret_cast<uintptr_t>(parent))) {
        return false;
    }
    int width = 0, height = 0;
    editor_.size(width, height);
    // The host may have read the rectangle before the editor opened, so the size is sent now. A
    // refusal is ignored and the editor stays open.
    sizeWindow(width, height);
    return true;
}

void Larkvane::editClose() {
    editor_.close();
}

void Larkvane::editIdle() {
    editor_.idle();
}

// Only characters reach the editor this way (a value being typed); everything else goes back.
bool Larkvane::onKeyDown(int32_t character, intptr_t, float) {
    // Printable ASCII passes: 0x41 goes on, while 0x0d answers false. Negative values stop here
    // too, before the cast to char32_t.
    if (character < 0x20 || character > 0x7e) {
        return false;
    }
    return editor_.key(editor::EditorKey::Character, static_cast<char32_t>(character), 0);
}

} // namespace larkvane
