#pragma once

#include "Canvas.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace larkvane::editor {

// The embedded DejaVu Sans, rasterised by stb_truetype into 8-bit coverage per glyph and
// cached per size. Text is UTF-8; a byte sequence that is not UTF-8 draws as U+FFFD.
class Font {
  public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Pen advance of `text` at `pixelHeight` (the em height in pixels), in pixels.
    double width(std::string_view text, double pixelHeight);
    // Draws with the baseline's left end at (x, baseline); returns the pen's end.
    double draw(Canvas& canvas, double x, double baseline, std::string_view text,
                double pixelHeight, Colour colour);
    // Height above the baseline of capital letters, for centring text vertically.
    double capHeight(double pixelHeight) const;

  private:
    struct Glyph {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<uint8_t> coverage;
    };
    struct Key {
        char32_t codepoint;
        int sizeTimes64;
        bool operator<(const Key& o) const {
            return codepoint != o.codepoint ? codepoint < o.codepoint : sizeTimes64 < o.sizeTimes64;
        }
    };
    const Glyph& glyph(char32_t codepoint, int sizeTimes64);
    double scaleFor(double pixelHeight) const;

    struct Face;
    std::unique_ptr<Face> face_;
    std::map<Key, Glyph> cache_;
};

// The next code point of UTF-8 `text` from `pos`, which it advances; U+FFFD for a bad sequence.
char32_t nextCodepoint(std::string_view text, std::size_t& pos);

} // namespace larkvane::editor
