/*
 * Makes a plug-in instance through the module's entry and turns requests into calls on the
 * descriptor that came back. What the plug-in returns is checked before use: the descriptor in
 * open(), texts in requestText(), state in chunk(); a broken rule goes to fail(), which throws or
 * aborts. effect_ is set by open() and nulled by close(), and requests follow it without a check,
 * so after close() only reopen() or destruction may come next.
 */
#include "PluginInstance.h"

#include "DescriptorCheck.h"
#include "GuardedText.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace larkvane::host {

namespace {
// Larger than any state a plug-in keeps; a size beyond it is a lie, not a chunk.
constexpr intptr_t kMostChunkBytes = intptr_t{1} << 30;
// What a host writes behind the chunk pointer slot, to see whether the plug-in wrote past it.
// NOLINTNEXTLINE(performance-no-int-to-ptr): a marker compared, never followed
const auto kSlotGuard = reinterpret_cast<void*>(uintptr_t{0xA5A5A5A5u});
} // namespace

// The descriptor pointer is ignored, since a plug-in may ask for the version from inside its
// entry, before it has a descriptor to pass.
intptr_t VST_CALLBACK answerVersionOnly(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*,
                                        float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

PluginInstance::PluginInstance(Entry entry, vst::audioMasterCallback callback, FailurePolicy policy,
                               const std::string& source)
    : entry_(entry), callback_(callback), policy_(policy), source_(&source) {
    open();
}

PluginInstance::~PluginInstance() {
    if (effect_ != nullptr) {
        close();
    }
}

void PluginInstance::open() {
    vst::AEffect* effect = entry_ != nullptr ? entry_(callback_) : nullptr;
    if (effect == nullptr) {
        fail(policy_, "plug-in '" + source() + "' did not create a plug-in instance");
    }
    const std::string problem = descriptorProblem(*effect);
    if (!problem.empty()) {
        // Closing would mean calling into a descriptor that cannot be trusted.
        fail(policy_, "plug-in '" + source() + "' is refused: " + problem);
    }
    // Set only once the checks pass, so a refused descriptor is never sent effClose by the
    // destructor.
    effect_ = effect;
}

intptr_t PluginInstance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

intptr_t PluginInstance::close() {
    const intptr_t answer = dispatch(vst::effClose);
    effect_ = nullptr;
    return answer;
}

// A live instance is closed before the new one is made. As with the constructor, effOpen is left
// to the caller.
void PluginInstance::reopen() {
    if (effect_ != nullptr) {
        close();
    }
    open();
}

float PluginInstance::getParameter(int32_t index) const {
    return effect_->getParameter(effect_, index);
}

void PluginInstance::setParameter(int32_t index, float value) const {
    effect_->setParameter(effect_, index, value);
}

std::vector<float> PluginInstance::parameters() const {
    std::vector<float> values;
    // A negative count would turn into a huge size here, hence the max with 0.
    values.reserve(static_cast<std::size_t>(std::max(effect_->numParams, 0)));
    for (int32_t i = 0; i < effect_->numParams; ++i) {
        values.push_back(getParameter(i));
    }
    return values;
}

// A text longer than `limit` but inside the buffer is tolerated and cut; only damaged guards count
// as a broken rule.
std::string PluginInstance::requestText(int32_t opcode, int32_t index, std::size_t limit) const {
    GuardedText buffer;
    dispatch(opcode, index, 0, buffer.data());
    if (!buffer.guardsIntact()) {
        fail(policy_, "plug-in '" + source() + "' wrote past a " +
                          std::to_string(GuardedText::kCapacity) + "-byte text (request " +
                          std::to_string(opcode) + ")");
    }
    return buffer.text(limit);
}

std::string PluginInstance::parameterName(int32_t index) const {
    return requestText(vst::effGetParamName, index, vst::kMaxParamStrLen);
}

std::string PluginInstance::parameterDisplay(int32_t index) const {
    return requestText(vst::effGetParamDisplay, index, vst::kMaxParamStrLen);
}

std::string PluginInstance::effectName() const {
    return requestText(vst::effGetEffectName, 0, vst::kMaxEffectNameLen);
}

std::string PluginInstance::programName() const {
    return requestText(vst::effGetProgramName, 0, vst::kMaxProgNameLen);
}

void PluginInstance::setProgramName(const std::string& name) const {
    GuardedText buffer;
    name.copy(buffer.data(), vst::kMaxProgNameLen);
    dispatch(vst::effSetProgramName, 0, 0, buffer.data());
}

std::vector<uint8_t> PluginInstance::chunk(bool isPreset) const {
    // On the heap and one pointer wide, so a checker sees a plug-in that writes more.
    std::unique_ptr<void*[]> slot(new void* [2] { nullptr, kSlotGuard });
    const intptr_t size = dispatch(vst::effGetChunk, isPreset ? 1 : 0, 0, slot.get());
    if (slot[1] != kSlotGuard) {
        fail(policy_, "plug-in '" + source() + "' wrote past the chunk pointer it was given");
    }
    // Checked before the size is used as a length: -1 and 1073741825 are refused, while 1073741824
    // (1 << 30) still passes.
    if (size < 0 || size > kMostChunkBytes) {
        fail(policy_, "plug-in '" + source() + "' claims a chunk of " + std::to_string(size) +
                          " bytes (a plug-in's state has 0 to " + std::to_string(kMostChunkBytes) +
                          ")");
    }
    // An empty state needs no pointer, so this comes before the null check.
    if (size == 0) {
        return {};
    }
    if (slot[0] == nullptr) {
        fail(policy_, "plug-in '" + source() + "' claims a chunk of " + std::to_string(size) +
                          " bytes but gave none");
    }
    const auto* bytes = static_cast<const uint8_t*>(slot[0]);
    // The block belongs to the plug-in, which may change or free it at a later call, hence the
    // copy.
    return std::vector<uint8_t>(bytes, bytes + size);
}

// An empty vector still passes a non-null pointer, with size 0. The copy is freed on return, so
// the plug-in may not keep the pointer.
intptr_t PluginInstance::setChunk(const std::vector<uint8_t>& bytes, bool isPreset) const {
    // Exactly the stated size, so a checker sees a plug-in that reads past it.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return dispatch(vst::effSetChunk, isPreset ? 1 : 0, static_cast<intptr_t>(bytes.size()),
                    copy.get());
}

void PluginInstance::process(float** inputs, float** outputs, int32_t frames) const {
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

// processDoubleReplacing may be null in a plug-in without double support;
// PluginHost::canDoubleReplacing() tests for that.
void PluginInstance::process(double** inputs, double** outputs, int32_t frames) const {
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

} // namespace larkvane::host
