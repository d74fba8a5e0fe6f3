// Where a parameter's knob sits in the editor at its default size and scale 1, as "X Y" in
// window pixels: the host check drags it in real hosts.
//   larkvane_knob_position INDEX

#include "core/FactoryPresets.h"
#include "core/ParameterTable.h"
#include "editor/Editor.h"
#include "editor/Layout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int index = argc == 2 ? std::atoi(argv[1]) : -1;
    if (!larkvane::isValidParameterIndex(index)) {
        std::fprintf(stderr, "usage: larkvane_knob_position INDEX (0 to %d)\n",
                     larkvane::kParameterCount - 1);
        return 2;
    }
    using larkvane::editor::Editor;
    const larkvane::editor::Layout layout =
        larkvane::editor::makeLayout(Editor::kDefaultWidth, Editor::kDefaultHeight, 1.0,
                                     static_cast<int>(larkvane::kFactoryPresets.size()));
    const larkvane::editor::Point knob = layout.controls[index].knobCentre;
    std::printf("%ld %ld\n", std::lround(knob.x), std::lround(knob.y));
    return 0;
}
