#pragma once

#include "AudioEffect.h"
#include "editor/EditorHost.h"

namespace larkvane {

// The editor's requests as a VST 2.4 host takes them: values through the instance, gestures as
// audioMasterBeginEdit, audioMasterAutomate and audioMasterEndEdit, sizes as
// audioMasterSizeWindow.
class VstEditorHost final : public editor::EditorHost {
  public:
    explicit VstEditorHost(vst::AudioEffect& effect) : effect_(effect) {}

    float parameterValue(int index) const override { return effect_.getParameter(index); }
    void beginEdit(int index) override { effect_.beginEdit(index); }
    void performEdit(int index, float value) override {
        effect_.setParameterAutomated(index, value);
    }
    void endEdit(int index) override { effect_.endEdit(index); }
    bool requestSize(int width, int height) override { return effect_.sizeWindow(width, height); }

  private:
    vst::AudioEffect& effect_;
};

} // namespace larkvane
