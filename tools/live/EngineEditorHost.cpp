/*
 * Maps the editor's parameter calls onto the engine's full sets of values.
 */
#include "EngineEditorHost.h"

namespace larkvane::live {

float EngineEditorHost::parameterValue(int index) const {
    return index >= 0 && index < kParameterCount
               ? controls_.engine.values()[static_cast<std::size_t>(index)]
               : 0.0f;
}

void EngineEditorHost::performEdit(int index, float value) {
    if (index < 0 || index >= kParameterCount) {
        return;
    }
    // values() includes a posted set the audio has not taken, so quick edits of two parameters do
    // not undo each other.
    ParameterValues values = controls_.engine.values();
    values[static_cast<std::size_t>(index)] = value;
    controls_.engine.change(values);
    controls_.changed = true;
}

} // namespace larkvane::live
