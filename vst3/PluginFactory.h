#pragma once

#include "Vst3Factory.h"

#include <atomic>

namespace larkvane {

// The module's one factory: it describes the one class and makes its instances. It lives as
// long as the module, whatever the host's reference count says.
class PluginFactory final : public vst3::IPluginFactory3 {
  public:
    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_API addRef() override;
    uint32_t VST3_API release() override;

    vst3::tresult VST3_API getFactoryInfo(vst3::PFactoryInfo* info) override;
    int32_t VST3_API countClasses() override;
    vst3::tresult VST3_API getClassInfo(int32_t index, vst3::PClassInfo* info) override;
    // The instance is made on the caller's thread and draws its seeds there, as the VST 2.4
    // module's does.
    vst3::tresult VST3_API createInstance(vst3::FIDString cid, vst3::FIDString iid,
                                          void** object) override;
    vst3::tresult VST3_API getClassInfo2(int32_t index, vst3::PClassInfo2* info) override;
    vst3::tresult VST3_API getClassInfoUnicode(int32_t index, vst3::PClassInfoW* info) override;
    vst3::tresult VST3_API setHostContext(vst3::FUnknown* context) override;

  private:
    std::atomic<uint32_t> references_{0};
};

} // namespace larkvane
