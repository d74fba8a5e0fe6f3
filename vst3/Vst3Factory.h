/*
 * The binary contract for a module's entry object, which describes its classes and creates them. A
 * host walks the indexes below countClasses, reads a description, and passes its cid to
 * createInstance. The three factory interfaces form one inheritance chain, so newer methods are
 * appended after older ones and a version 3 object also serves callers of versions 1 and 2.
 */
#pragma once

// The factory a module hands out, and the descriptions of the classes it makes.

#include "Vst3Base.h"

namespace vst3 {

struct PFactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};
constexpr int32_t kFactoryUnicode = 16;

struct PClassInfo {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};
constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct PClassInfoW {
    TUID cid;
    int32_t cardinality;
    char category[32];
    TChar name[64];
    uint32_t classFlags;
    char subCategories[128];
    TChar vendor[64];
    TChar version[64];
    TChar sdkVersion[64];
};

static_assert(sizeof(PFactoryInfo) == 452 && sizeof(PClassInfo) == 116, "factory layout");
// The 8-bit form is 116 + 4 + 128 + 3 * 64 = 440 bytes.
static_assert(sizeof(PClassInfo2) == 440 && sizeof(PClassInfoW) == 696, "class layout");
// Only name, vendor, version and sdkVersion widen; category and subCategories stay 8-bit. The wide
// name therefore moves classFlags to 52 + 128 = 180.
static_assert(offsetof(PClassInfoW, classFlags) == 180 && offsetof(PClassInfoW, vendor) == 312,
              "wide class layout");

class IPluginFactory : public FUnknown {
  public:
    virtual tresult VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t VST3_API countClasses() = 0;
    virtual tresult VST3_API getClassInfo(int32_t index, PClassInfo* info) = 0;
    // Both ids point at 16 raw bytes, which may include zeros, so compare them by length and not
    // as C strings. The result is written through object as the interface that iid names.
    virtual tresult VST3_API createInstance(FIDString cid, FIDString iid, void** object) = 0;

  protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
  public:
    virtual tresult VST3_API getClassInfo2(int32_t index, PClassInfo2* info) = 0;

  protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
  public:
    virtual tresult VST3_API getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult VST3_API setHostContext(FUnknown* context) = 0;

  protected:
    ~IPluginFactory3() = default;
};

constexpr Uid kIPluginFactoryIid = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
constexpr Uid kIPluginFactory2Iid = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr Uid kIPluginFactory3Iid = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

} // namespace vst3
