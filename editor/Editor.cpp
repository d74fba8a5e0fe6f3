#include "Editor.h"

#include "Canvas.h"
#include "Font.h"
#include "core/ParameterTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace larkvane::editor {

namespace {
constexpr Colour kBackground = 0x202428;
constexpr Colour kText = 0xe8e4dc;
constexpr int kLargestSide = 8192;

double usableScale(double scale) {
    return scale >= 1.0 && scale <= 4.0 ? scale : 1.0;
}
} // namespace

struct Editor::State {
    EditorHost& host;
    PeakMeters* meters;
    double scale;
    PixelBuffer buffer;
    PixelRect changed;
    bool everythingDirty = true;
    std::array<float, kParameterCount> values{};
    Font font;

    State(EditorHost& h, PeakMeters* m, double s) : host(h), meters(m), scale(usableScale(s)) {}

    void setSize(int width, int height) {
        const int minW = static_cast<int>(std::lround(Editor::kMinimumWidth * scale));
        const int minH = static_cast<int>(std::lround(Editor::kMinimumHeight * scale));
        buffer.width = std::clamp(width, minW, kLargestSide);
        buffer.height = std::clamp(height, minH, kLargestSide);
        buffer.pixels.assign(static_cast<std::size_t>(buffer.width) * buffer.height, kBackground);
        everythingDirty = true;
    }

    void paint() {
        Canvas canvas(buffer, {0, 0, buffer.width, buffer.height});
        canvas.fillRect(0, 0, buffer.width, buffer.height, kBackground);
        for (const ParameterInfo& row : kParameterTable) {
            const double x = (16.0 + 68.0 * row.index) * scale;
            font.draw(canvas, x, 300.0 * scale, row.name, 12.0 * scale, kText);
        }
    }
};

Editor::Editor(EditorHost& host, PeakMeters* meters, double scale)
    : state_(std::make_unique<State>(host, meters, scale)) {
    setScale(state_->scale);
}

Editor::~Editor() = default;

void Editor::setScale(double scale) {
    state_->scale = usableScale(scale);
    state_->setSize(static_cast<int>(std::lround(kDefaultWidth * state_->scale)),
                    static_cast<int>(std::lround(kDefaultHeight * state_->scale)));
}

double Editor::scale() const {
    return state_->scale;
}

void Editor::resize(int width, int height) {
    if (width != state_->buffer.width || height != state_->buffer.height) {
        state_->setSize(width, height);
    }
}

int Editor::width() const {
    return state_->buffer.width;
}
int Editor::height() const {
    return state_->buffer.height;
}

void Editor::pointerPress(int, int, int, unsigned, uint32_t) {}
void Editor::pointerMove(int, int, unsigned) {}
void Editor::pointerRelease(int, int, int, unsigned) {}
void Editor::wheel(int, int, float, unsigned) {}
bool Editor::key(EditorKey, char32_t, unsigned) {
    return false;
}
void Editor::focusLost() {}

void Editor::idle() {
    for (int i = 0; i < kParameterCount; ++i) {
        state_->values[i] = state_->host.parameterValue(i);
    }
}

bool Editor::draw() {
    state_->changed = {};
    if (!state_->everythingDirty) {
        return false;
    }
    state_->paint();
    state_->everythingDirty = false;
    state_->changed = {0, 0, state_->buffer.width, state_->buffer.height};
    return true;
}

PixelRect Editor::changedRect() const {
    return state_->changed;
}
const PixelBuffer& Editor::pixels() const {
    return state_->buffer;
}
void Editor::computeCurvesNow() {}

} // namespace larkvane::editor
