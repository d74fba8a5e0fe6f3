/*
 * Plays the host's part towards a VST3 module: it enters the library, makes a component and
 * supplies the stream and parameter-change objects a plug-in calls back into. A Vst3Instance gets
 * the cached factory for its path, creates class 0 and queries the processor and controller from
 * it; start() then sets up and switches on processing. Loading and set-up failures are thrown as
 * std::runtime_error, while the callback objects answer with result codes. Those objects have
 * fixed reference counts, so whoever creates them must keep them alive while the plug-in uses
 * them.
 */
#include "Vst3Host.h"

#include "SharedLibrary.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace larkvane::host {

namespace {

using namespace vst3;

// The pointer comes with a reference of its own, which the caller must release. The cast from
// void* relies on queryInterface having written a pointer to exactly the interface asked for.
template <typename T> T* queried(FUnknown* object, const Uid& iid, const char* name) {
    void* found = nullptr;
    if (object->queryInterface(reinterpret_cast<const char*>(iid.data()), &found) != kResultOk ||
        found == nullptr) {
        throw std::runtime_error(std::string("the instance has no ") + name);
    }
    return static_cast<T*>(found);
}

// Shared by the host objects, which answer for FUnknown and one interface of their own. No
// reference is added, as their counts are fixed; on a mismatch the result is set to null.
bool answersFor(const TUID iid, const Uid& own, void** object, FUnknown* self) {
    if (sameUid(iid, kFUnknownIid) || sameUid(iid, own)) {
        *object = self;
        return true;
    }
    *object = nullptr;
    return false;
}

} // namespace

IPluginFactory* vst3Factory(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, IPluginFactory*> factories;
    // Held through the whole load, so two threads asking for the same path cannot both enter the
    // module.
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = factories.find(path);
    if (found != factories.end()) {
        return found->second;
    }
    // Kept open for the process, as a host keeps a module it made instances of.
    static std::vector<std::unique_ptr<SharedLibrary>> libraries;
    auto library = std::make_unique<SharedLibrary>(path);
    if (!library->isOpen()) {
        throw std::runtime_error("cannot load " + path + ": " + library->error());
    }
    auto entry = reinterpret_cast<bool (*)(void*)>(library->symbol("ModuleEntry"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(library->symbol("GetPluginFactory"));
    // The order of the tests matters: ModuleEntry is called only once both symbols are found, and
    // the factory is fetched only after it has returned true.
    if (entry == nullptr || getFactory == nullptr || !entry(library->handle())) {
        throw std::runtime_error(path + ": no ModuleEntry or GetPluginFactory, or entry refused");
    }
    IPluginFactory* factory = getFactory();
    if (factory == nullptr) {
        throw std::runtime_error(path + ": no factory");
    }
    factories[path] = factory;
    // Moving the pointer leaves the library open. It has to stay so, because the stored factory
    // points into its code.
    libraries.push_back(std::move(library));
    return factory;
}

Vst3Instance::Vst3Instance(const std::string& modulePath) {
    IPluginFactory* factory = vst3Factory(modulePath);
    PClassInfo info{};
    if (factory->getClassInfo(0, &info) != kResultOk) {
        throw std::runtime_error("no class 0");
    }
    void* object = nullptr;
    if (factory->createInstance(info.cid, reinterpret_cast<const char*>(kIComponentIid.data()),
                                &object) != kResultOk ||
        object == nullptr) {
        throw std::runtime_error("createInstance gave no component");
    }
    component_ = static_cast<IComponent*>(object);
    if (component_->initialize(nullptr) != kResultOk) {
        throw std::runtime_error("initialize refused");
    }
    processor_ = queried<IAudioProcessor>(component_, kIAudioProcessorIid, "IAudioProcessor");
    controller_ = queried<IEditController>(component_, kIEditControllerIid, "IEditController");
}

// Undoes the set-up in reverse: processing off, component inactive, queried interfaces released,
// then terminate before the last reference goes. The first two calls are made even when start()
// never ran.
Vst3Instance::~Vst3Instance() {
    processor_->setProcessing(0);
    component_->setActive(0);
    controller_->release();
    processor_->release();
    component_->terminate();
    component_->release();
}

void Vst3Instance::start(double sampleRate, int32_t sampleSize, int32_t maxBlock) const {
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, sampleRate};
    // The || chain keeps the order set-up, active, processing, and stops at the first refusal, so
    // a later step is not tried after a failed one.
    if (processor_->setupProcessing(setup) != kResultOk || component_->setActive(1) != kResultOk ||
        processor_->setProcessing(1) != kResultOk) {
        throw std::runtime_error("set-up refused");
    }
}

HostStream::HostStream(std::vector<uint8_t> bytes, int32_t step)
    : bytes_(std::move(bytes)), step_(step) {}

tresult HostStream::queryInterface(const TUID iid, void** object) {
    return answersFor(iid, kIBStreamIid, object, this) ? kResultOk : kNoInterface;
}

// Calls are counted from zero, reads and writes together, and only once a limit is set. After
// failFromCall(2) two calls pass and the third and later ones are refused. Misused calls return
// before this and are not counted.
bool HostStream::refuses() {
    return failFrom_ >= 0 && calls_++ >= failFrom_;
}

tresult HostStream::read(void* buffer, int32_t bytes, int32_t* bytesRead) {
    if (buffer == nullptr || bytes < 0) {
        misused_ = true;
        return kInvalidArgument;
    }
    if (refuses()) {
        return kResultFalse;
    }
    const std::size_t left = bytes_.size() - position_;
    // Takes the least of what is left, asked for and allowed per call. With 10 bytes and a step of
    // 4, reads of 100 give 4, 4, 2 and then 0; the end shows as a zero count with kResultOk, not
    // as an error.
    const std::size_t n = std::min<std::size_t>(
        {left, static_cast<std::size_t>(bytes), static_cast<std::size_t>(step_)});
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0) {
        std::memcpy(buffer, bytes_.data() + position_, n);
    }
    position_ += n;
    if (bytesRead != nullptr) {
        *bytesRead = static_cast<int32_t>(n);
    }
    return kResultOk;
}

tresult HostStream::write(void* buffer, int32_t bytes, int32_t* bytesWritten) {
    if (buffer == nullptr || bytes < 0) {
        misused_ = true;
        return kInvalidArgument;
    }
    if (refuses()) {
        return kResultFalse;
    }
    // A write may be cut short and still succeed: 10 bytes with a step of 4 stores 4 and reports
    // 4, so the plug-in must send the rest itself.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(bytes), static_cast<std::size_t>(step_));
    const uint8_t* from = static_cast<const uint8_t*>(buffer);
    bytes_.insert(bytes_.end(), from, from + n);
    // Writes append, wherever reading had got to, and leave the position at the end, so a read
    // straight after finds nothing.
    position_ = bytes_.size();
    if (bytesWritten != nullptr) {
        *bytesWritten = static_cast<int32_t>(n);
    }
    return kResultOk;
}

tresult HostStream::seek(int64_t, int32_t, int64_t*) {
    misused_ = true; // the plug-in has no reason to move about the host's stream
    return kNotImplemented;
}

tresult HostStream::tell(int64_t* position) {
    if (position != nullptr) {
        *position = static_cast<int64_t>(position_);
    }
    return kResultOk;
}

// Points are grouped by id: ids 7, 3, 7 give queue 0 with two points and queue 1 with one. It
// throws on the 49th different id or the 65th point for one id.
HostParameterChanges::HostParameterChanges(const std::vector<ChangePoint>& points) {
    for (const ChangePoint& point : points) {
        int32_t index = 0;
        int32_t pointIndex = 0;
        IParamValueQueue* queue = addParameterData(point.id, index);
        if (queue == nullptr ||
            queue->addPoint(point.offset, point.value, pointIndex) != kResultOk) {
            throw std::runtime_error("too many changes for the test host");
        }
    }
}

// Only the counts are reset; old ids, offsets and values stay but are out of reach. Queues from
// count_ on always have a zero count, which addParameterData relies on when it hands one out.
void HostParameterChanges::clear() {
    for (int32_t q = 0; q < count_; ++q) {
        queues_[q].count = 0;
    }
    count_ = 0;
}

tresult HostParameterChanges::queryInterface(const TUID iid, void** object) {
    return answersFor(iid, kIParameterChangesIid, object, this) ? kResultOk : kNoInterface;
}

IParamValueQueue* HostParameterChanges::getParameterData(int32_t index) {
    return index >= 0 && index < count_ ? &queues_[index] : nullptr;
}

// An id already present gets its existing queue back, so no id has two. When all queues are taken
// the answer is null and index is left as it was.
IParamValueQueue* HostParameterChanges::addParameterData(const ParamID& id, int32_t& index) {
    for (int32_t q = 0; q < count_; ++q) {
        if (queues_[q].id == id) {
            index = q;
            return &queues_[q];
        }
    }
    if (count_ == kMaxQueues) {
        return nullptr;
    }
    queues_[count_].id = id;
    index = count_;
    return &queues_[count_++];
}

tresult HostParameterChanges::Queue::queryInterface(const TUID iid, void** object) {
    return answersFor(iid, kIParamValueQueueIid, object, this) ? kResultOk : kNoInterface;
}

tresult HostParameterChanges::Queue::getPoint(int32_t index, int32_t& sampleOffset,
                                              ParamValue& value) {
    if (index < 0 || index >= count) {
        return kInvalidArgument;
    }
    sampleOffset = offsets[index];
    value = values[index];
    return kResultOk;
}

// Points are appended as they come, without sorting by offset or merging equal offsets. A full
// queue leaves index untouched.
tresult HostParameterChanges::Queue::addPoint(int32_t sampleOffset, ParamValue value,
                                              int32_t& index) {
    if (count == kMaxPoints) {
        return kResultFalse;
    }
    offsets[count] = sampleOffset;
    values[count] = value;
    index = count++;
    return kResultOk;
}

std::string asciiOf(const TChar* text) {
    std::string out;
    // The bound comes first, so a text that fills all 128 units without a terminator is not read
    // past its end. A character outside the 16-bit range takes two units and so gives two question
    // marks.
    for (int i = 0; i < 128 && text[i] != 0; ++i) {
        out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    }
    return out;
}

// Each byte becomes one unit with no UTF-8 decoding, so the text must be ASCII to keep its
// meaning.
std::u16string utf16Of(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace larkvane::host
