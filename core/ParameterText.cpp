// The display text of a parameter value: the same bytes on every platform and in every locale.

#include "ParameterText.h"

#include "HostText.h"

#include <cmath>
#include <cstring>

namespace larkvane {

namespace {

// 10^0 to 10^38, each the double nearest to it, as the compiler reads the literal; a float is
// below 10^39.
constexpr double kTenPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
                                 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29,
                                 1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38};
constexpr int kLargestTenPower = 38;

// fmod(x, d) for x >= 0 and d > 0 with x / d below 2^60, from exact subtractions only: each step
// takes d 2^k off when it fits, and there x < 2 d 2^k, so x - d 2^k is exact (Sterbenz). The
// C library's fmod gives the same exact value, but on some platforms with x87 code.
double remainderOf(double x, double d) {
    double step = d;
    while (step + step <= x) {
        step = step + step;
    }
    while (step >= d) {
        if (x >= step) {
            x = x - step;
        }
        step = step * 0.5;
    }
    return x;
}
constexpr int32_t kMaxDisplayChars = 9;

// Values no host sends in normal use still get a short text: "nan", "inf", or d.de+XX.
void writeUnusualValue(double v, char* out) {
    char* p = out;
    if (std::isnan(v)) {
        std::memcpy(out, "nan", 4);
        return;
    }
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    if (std::isinf(v)) {
        std::memcpy(p, "inf", 4);
        return;
    }
    // The exponent from the table rather than log10 and pow, whose last bits vary between
    // C libraries: the same text on every platform.
    int exponent = 0;
    while (exponent < kLargestTenPower && kTenPowers[exponent + 1] <= v) {
        ++exponent;
    }
    double mantissa = v / kTenPowers[exponent];
    if (mantissa >= 10.0) {
        mantissa /= 10.0;
        ++exponent;
    } else if (mantissa < 1.0) {
        mantissa *= 10.0;
        --exponent;
    }
    const int first = static_cast<int>(mantissa);
    const int second = static_cast<int>((mantissa - first) * 10.0);
    *p++ = static_cast<char>('0' + first);
    *p++ = '.';
    *p++ = static_cast<char>('0' + (second > 9 ? 9 : second));
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    *p++ = static_cast<char>('0' + (magnitude / 10) % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
    *p = '\0';
}

void writeDisplayDigits(double v, int32_t limit, char* out) {
    char digits[kMaxDisplayChars + 1];
    int32_t count = 0;
    bool negative = false;
    if (v < 0) {
        negative = true;
        v = -v;
        count = 1;
    }
    // Integer digits arrive last one first.
    char integer[kMaxDisplayChars + 1];
    int32_t integerDigits = 0;
    const double fraction = remainderOf(v, 1.0);
    double i = v - fraction; // floor(v), exactly
    integer[integerDigits++] = static_cast<char>('0' + static_cast<int>(remainderOf(i, 10.0)));
    i = i / 10.0;
    count += 2;
    while (i >= 1.0 && count < limit) {
        integer[integerDigits++] = static_cast<char>('0' + static_cast<int>(remainderOf(i, 10.0)));
        i = i / 10.0;
        count += 1;
    }
    int32_t length = 0;
    if (negative) {
        digits[length++] = '-';
    }
    while (integerDigits > 0) {
        digits[length++] = integer[--integerDigits];
    }
    digits[length++] = '.';
    if (count < limit) {
        const int32_t fractionDigits = limit - count;
        double m = kTenPowers[fractionDigits] * fraction;
        for (int32_t j = fractionDigits - 1; j >= 0; --j) {
            int digit = 0;
            if (m > 0) {
                digit = static_cast<int>(remainderOf(m, 10.0));
                m = m / 10.0;
            }
            digits[length + j] = static_cast<char>('0' + digit);
        }
        length += fractionDigits;
    }
    if (length > limit) {
        length = limit;
    }
    digits[length] = '\0';
    std::memcpy(out, digits, static_cast<std::size_t>(length) + 1);
}

} // namespace

static_assert(kDisplayTextChars == kMaxDisplayChars - 1, "the display limit is VST 2.4's");

void formatParameterValue(float value, char* text, int32_t maxChars) {
    if (text == nullptr || maxChars <= 0) {
        return;
    }
    const double v = value;
    char buffer[kMaxDisplayChars + 8];
    if (!std::isfinite(v) || v >= 1e7 || v <= -1e6) {
        writeUnusualValue(v, buffer);
    } else {
        writeDisplayDigits(v, kDisplayTextChars, buffer);
    }
    // A shorter limit cuts the full text: digits worked out for fewer places would drop the
    // leading integer digits, and "56." would stand for 123456.7.
    const int32_t limit = maxChars < kDisplayTextChars ? maxChars : kDisplayTextChars;
    copyHostText(text, buffer, static_cast<std::size_t>(limit));
}

} // namespace larkvane
