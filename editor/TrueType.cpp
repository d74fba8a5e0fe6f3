// The one translation unit that compiles stb_truetype. Its sqrt, floor, ceil and fabs are exact;
// pow, cos and acos serve only the signed-distance fields, which nothing here draws, so they are
// ours and cannot be reached: no C library transcendental can colour a pixel.
#include <cmath>
#include <limits>

namespace larkvane::editor::truetype {
namespace {
double unreached(double) {
    return std::numeric_limits<double>::quiet_NaN();
}
double unreached(double, double) {
    return std::numeric_limits<double>::quiet_NaN();
}
} // namespace
} // namespace larkvane::editor::truetype

#define STBTT_pow(x, y) larkvane::editor::truetype::unreached(x, y)
#define STBTT_cos(x) larkvane::editor::truetype::unreached(x)
#define STBTT_acos(x) larkvane::editor::truetype::unreached(x)
#define STBTT_fmod(x, y) std::fmod(x, y)
#define STBTT_sqrt(x) std::sqrt(x)
#define STBTT_fabs(x) std::fabs(x)
#define STBTT_ifloor(x) (static_cast<int>(std::floor(x)))
#define STBTT_iceil(x) (static_cast<int>(std::ceil(x)))
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
