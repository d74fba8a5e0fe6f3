#pragma once

#include "Commands.h"
#include "editor/EditorHost.h"

namespace larkvane::live {

// The editor's edits, as the app takes them: each a change through the engine's mailbox, from
// the next period on, and a setting to save at exit.
class EngineEditorHost final : public editor::EditorHost {
  public:
    explicit EngineEditorHost(Controls& controls) : controls_(controls) {}
    float parameterValue(int index) const override;
    void beginEdit(int) override {}
    void performEdit(int index, float value) override;
    void endEdit(int) override {}

  private:
    Controls& controls_;
};

} // namespace larkvane::live
