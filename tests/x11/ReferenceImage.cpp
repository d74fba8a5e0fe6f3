/*
 * Draws an editor with no window, over a host that answers from the caller's vector and drops each
 * edit.
 */
#include "ReferenceImage.h"

#include "editor/Editor.h"

namespace larkvane::test {

namespace {

class FixedValues final : public editor::EditorHost {
  public:
    explicit FixedValues(const std::vector<float>& values) : values_(values) {}
    float parameterValue(int index) const override {
        return index >= 0 && static_cast<std::size_t>(index) < values_.size() ? values_[index]
                                                                              : 0.0f;
    }
    void beginEdit(int) override {}
    void performEdit(int, float) override {}
    void endEdit(int) override {}

  private:
    const std::vector<float>& values_;
};

} // namespace

editor::PixelBuffer referenceImage(const std::vector<float>& values) {
    FixedValues host(values);
    editor::Editor editor(host, nullptr);
    // The curves are computed on the spot, not waited for. Idle takes them up and draw then paints
    // them, so the order matters.
    editor.computeCurvesNow();
    editor.idle();
    editor.draw();
    return editor.pixels();
}

} // namespace larkvane::test
