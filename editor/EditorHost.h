#pragma once

namespace larkvane::editor {

// What the editor asks of whoever shows it (a binding, the app). Called on the editor's thread.
class EditorHost {
  public:
    virtual ~EditorHost() = default;
    virtual float parameterValue(int index) const = 0; // 0..1, as the instance holds it now
    virtual void beginEdit(int index) = 0;             // gesture: begin
    // Sets the instance's value AND tells the host (automation).
    virtual void performEdit(int index, float value) = 0;
    virtual void endEdit(int index) = 0;
    // The editor asks for a size in pixels; false when the window cannot take it.
    virtual bool requestSize(int width, int height) {
        (void)width;
        (void)height;
        return false;
    }
};

} // namespace larkvane::editor
