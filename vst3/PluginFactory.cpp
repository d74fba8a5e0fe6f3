/*
 * Tells the host about the module's single class and creates instances of it. The three class info
 * calls share two templates, which fill whichever struct they are given, and answer turns their
 * outcome into a result code. createInstance checks the class id, makes a component and hands it
 * out through the interface asked for. The factory's reference count is only reported back and
 * never frees anything.
 */
#include "PluginFactory.h"

#include "ClassIdentity.h"
#include "LarkvaneComponent.h"
#include "WideText.h"
#include "core/CountDown.h"
#include "core/HostText.h"
#include "core/ZeroFilledInstance.h"

#include <cstring>

namespace larkvane {

namespace {

using namespace vst3;

// Copies into a fixed field of a host's struct, always terminated.
template <std::size_t N> void fill(char (&field)[N], const char* text) {
    // The limit is one less than the field's length, which leaves room for the terminator: a field
    // of 64 takes at most 63 characters.
    copyHostText(field, text, N - 1);
}
template <std::size_t N> void fill(TChar (&field)[N], const char* text) {
    widenText(field, text, N - 1);
}

// The fields every form of the class description shares.
template <typename Info> bool describeClass(int32_t index, Info* info) {
    // Only index 0 exists, matching countClasses. The struct is left untouched when the call is
    // refused.
    if (index != 0 || info == nullptr) {
        return false;
    }
    // Clearing comes first, so a field that is not filled below reads as zero.
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->cid, kVst3ClassUid.data(), kVst3ClassUid.size());
    info->cardinality = kManyInstances;
    fill(info->category, kVst3Category);
    fill(info->name, kPluginName);
    return true;
}

// Serves both the narrow and the wide struct: the type of each field picks the matching fill
// overload.
template <typename Info> bool describeClassFully(int32_t index, Info* info) {
    if (!describeClass(index, info)) {
        return false;
    }
    info->classFlags = 0;
    fill(info->subCategories, kVst3Subcategories);
    fill(info->vendor, kVendorName);
    fill(info->version, kVersionText);
    fill(info->sdkVersion, kVst3InterfaceVersion);
    return true;
}

tresult answer(bool done) {
    return done ? kResultOk : kInvalidArgument;
}

} // namespace

tresult PluginFactory::queryInterface(const TUID iid, void** object) {
    if (object == nullptr) {
        return kInvalidArgument;
    }
    // The factory interfaces extend one another in a single line, so one pointer serves all four
    // ids.
    if (sameUid(iid, kFUnknownIid) || sameUid(iid, kIPluginFactoryIid) ||
        sameUid(iid, kIPluginFactory2Iid) || sameUid(iid, kIPluginFactory3Iid)) {
        *object = this;
        addRef();
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

uint32_t PluginFactory::addRef() {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t PluginFactory::release() {
    // countDown gives the count before the call: 2 returns 1 here, and a release at 0 returns 0
    // instead of wrapping round.
    const uint32_t before = countDown(references_);
    return before > 0 ? before - 1 : 0;
}

tresult PluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (info == nullptr) {
        return kInvalidArgument;
    }
    std::memset(info, 0, sizeof *info);
    fill(info->vendor, kVendorName);
    info->flags = kFactoryUnicode;
    return kResultOk;
}

int32_t PluginFactory::countClasses() {
    return 1;
}

tresult PluginFactory::getClassInfo(int32_t index, PClassInfo* info) {
    return answer(describeClass(index, info));
}

tresult PluginFactory::getClassInfo2(int32_t index, PClassInfo2* info) {
    return answer(describeClassFully(index, info));
}

tresult PluginFactory::getClassInfoUnicode(int32_t index, PClassInfoW* info) {
    return answer(describeClassFully(index, info));
}

tresult PluginFactory::createInstance(FIDString cid, FIDString iid, void** object) {
    if (object == nullptr) {
        return kInvalidArgument;
    }
    *object = nullptr;
    // The class id is checked before anything is allocated, and the caller's pointer is already
    // null on this and the next failure path.
    if (!sameUid(cid, kVst3ClassUid)) {
        return kNoInterface;
    }
    LarkvaneComponent* instance = newZeroFilledInstance<LarkvaneComponent>();
    if (instance == nullptr) {
        return kOutOfMemory;
    }
    // The interface asked for holds the one reference the caller gets.
    const tresult result = instance->queryInterface(iid, object);
    // Gives up the reference the instance was created with. After a successful query the caller's
    // remains; after a failed one none does, so the instance is not left behind.
    instance->release();
    return result;
}

tresult PluginFactory::setHostContext(FUnknown*) {
    return kResultOk;
}

} // namespace larkvane
