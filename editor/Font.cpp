/*
 * Decodes UTF-8 text, measures it and blends it onto a Canvas, using stb_truetype on the built-in
 * font. width() and draw() walk the text in the same way, adding kerning and advance in fractions
 * of a pixel, so a width taken first matches where draw() ends. glyph() renders a mask once per
 * codepoint and size and keeps it in cache_.
 */
#include "Font.h"

#include "EmbeddedFont.h"

#include <stb_truetype.h>

#include <cmath>

namespace larkvane::editor {

struct Font::Face {
    stbtt_fontinfo info{};
    // In font units; scaleFor() gives the factor to pixels.
    int ascent = 0, descent = 0, lineGap = 0;
    int capHeightUnits = 0;
};

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Sizes become whole 64ths of a pixel so that the cache key compares exactly: 11.5 gives 736.
int quantised(double pixelHeight) {
    return static_cast<int>(std::lround(pixelHeight * 64.0));
}
} // namespace

// `pos` must be below text.size(); at least one byte is consumed, so loops over the text end. C3
// A9 gives 3, then 3 << 6 | 0x29 = U+00E9.
char32_t nextCodepoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    int more = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        cp = lead & 0x07u;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < more; ++i) {
        // The offending byte stays unread and starts the next character: C3 41 gives the
        // replacement, then 'A'.
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            return kReplacement;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3Fu);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Rejects encodings longer than needed, such as C0 80 for 0, and the surrogates, which are no
    // characters.
    if (cp < kSmallest[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return kReplacement;
    }
    return cp;
}

Font::Font() : face_(std::make_unique<Face>()) {
    stbtt_InitFont(&face_->info, kDejaVuSans, stbtt_GetFontOffsetForIndex(kDejaVuSans, 0));
    stbtt_GetFontVMetrics(&face_->info, &face_->ascent, &face_->descent, &face_->lineGap);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // H has a flat top, so the upper edge of its box is the height of the capitals.
    stbtt_GetCodepointBox(&face_->info, 'H', &x0, &y0, &x1, &y1);
    face_->capHeightUnits = y1;
}

// Defined here because unique_ptr can delete Face only where it is complete.
Font::~Font() = default;

double Font::scaleFor(double pixelHeight) const {
    return static_cast<double>(
        stbtt_ScaleForMappingEmToPixels(&face_->info, static_cast<float>(pixelHeight)));
}

double Font::capHeight(double pixelHeight) const {
    return face_->capHeightUnits * scaleFor(pixelHeight);
}

const Font::Glyph& Font::glyph(char32_t codepoint, int sizeTimes64) {
    const Key key{codepoint, sizeTimes64};
    auto found = cache_.find(key);
    if (found != cache_.end()) {
        return found->second;
    }
    Glyph g;
    const auto scale = static_cast<float>(scaleFor(sizeTimes64 / 64.0));
    const int index = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(codepoint));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face_->info, index, scale, scale, &x0, &y0, &x1, &y1);
    g.left = x0;
    g.top = y0;
    g.width = x1 - x0;
    g.height = y1 - y0;
    // A space has no box; its empty glyph is cached too, and draw() then just advances.
    if (g.width > 0 && g.height > 0) {
        g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
        stbtt_MakeGlyphBitmap(&face_->info, g.coverage.data(), g.width, g.height, g.width, scale,
                              scale, index);
    } else {
        g.width = g.height = 0;
    }
    return cache_.emplace(key, std::move(g)).first->second;
}

double Font::width(std::string_view text, double pixelHeight) {
    const double scale = scaleFor(pixelHeight);
    double pen = 0.0;
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = nextCodepoint(text, pos);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face_->info, static_cast<int>(cp), &advance, &bearing);
        if (previous != 0) {
            pen += scale * stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(previous),
                                                         static_cast<int>(cp));
        }
        pen += scale * advance;
        previous = cp;
    }
    return pen;
}

double Font::draw(Canvas& canvas, double x, double baseline, std::string_view text,
                  double pixelHeight, Colour colour) {
    const double scale = scaleFor(pixelHeight);
    const int size = quantised(pixelHeight);
    const auto base = static_cast<int>(std::lround(baseline));
    double pen = x;
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = nextCodepoint(text, pos);
        if (previous != 0) {
            pen += scale * stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(previous),
                                                         static_cast<int>(cp));
        }
        const Glyph& g = glyph(cp, size);
        if (!g.coverage.empty()) {
            // Only the drawn position is rounded, not the pen, so errors don't add up: advances of
            // 6.4 from 0 land at 0, 6, 13, 19.
            canvas.blendMask(static_cast<int>(std::lround(pen)) + g.left, base + g.top,
                             g.coverage.data(), g.width, g.height, colour);
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face_->info, static_cast<int>(cp), &advance, &bearing);
        pen += scale * advance;
        previous = cp;
    }
    return pen;
}

} // namespace larkvane::editor
