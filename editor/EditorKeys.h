/*
 * Names keys apart from any window system's codes; modifiers are single bits to combine in one
 * unsigned.
 */
#pragma once

namespace larkvane::editor {

enum class EditorKey {
    Other,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Enter,
    Escape,
    Backspace,
    Delete,
    Tab,
    Character
};

enum EditorModifier : unsigned { kModShift = 1, kModControl = 2, kModAlt = 4 };

} // namespace larkvane::editor
