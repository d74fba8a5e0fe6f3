// A typed or displayed text back to a parameter value, the same float in every locale. Apart from
// the display text, so a module that never reads text does not carry the parser.

#include "ParameterText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace larkvane {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of a decimal number as from_chars has read it whole (a sign, digits with at most one
// point, an optional exponent), by their place: 0 the units, 1 the tens, -1 the tenths. Exact,
// however many digits the text has, so a text's truncated digits come out as typed.
class DecimalPlaces {
  public:
    DecimalPlaces(const char* first, const char* last) {
        negative_ = first < last && *first == '-';
        const char* p = negative_ ? first + 1 : first;
        integer_ = p;
        while (p < last && isDigit(*p)) {
            ++p;
        }
        integerDigits_ = p - integer_;
        fraction_ = p < last && *p == '.' ? p + 1 : p;
        p = fraction_;
        while (p < last && isDigit(*p)) {
            ++p;
        }
        fractionDigits_ = p - fraction_;
        if (p < last && (*p == 'e' || *p == 'E')) {
            ++p;
            const bool down = p < last && *p == '-';
            if (p < last && (*p == '-' || *p == '+')) {
                ++p;
            }
            // Far beyond any float's places, and far from overflowing the sums below.
            constexpr long long kFarEnough = 1000000000;
            long long magnitude = 0;
            for (; p < last && isDigit(*p); ++p) {
                magnitude = magnitude < kFarEnough ? magnitude * 10 + (*p - '0') : kFarEnough;
            }
            exponent_ = down ? -magnitude : magnitude;
        }
        for (long long i = 0; i < integerDigits_ + fractionDigits_; ++i) {
            if (digitAtIndex(i) != 0) {
                highest_ = integerDigits_ - 1 - i + exponent_;
                break;
            }
        }
    }

    bool negative() const { return negative_ && !isZero(); }
    bool isZero() const { return highest_ == kNoDigit; }
    // The place of the first digit that is not 0.
    long long highestPlace() const { return highest_; }

    int digitAt(long long place) const {
        const long long i = integerDigits_ - 1 + exponent_ - place;
        return i >= 0 && i < integerDigits_ + fractionDigits_ ? digitAtIndex(i) : 0;
    }

  private:
    static constexpr long long kNoDigit = std::numeric_limits<long long>::min();

    int digitAtIndex(long long i) const {
        return (i < integerDigits_ ? integer_[i] : fraction_[i - integerDigits_]) - '0';
    }

    bool negative_ = false;
    const char* integer_ = nullptr;
    const char* fraction_ = nullptr;
    long long integerDigits_ = 0;
    long long fractionDigits_ = 0;
    long long exponent_ = 0;
    long long highest_ = kNoDigit;
};

// The text the display writes for this exact number, where it writes digits (above -10^6 and
// below 10^7): the sign, the integer digits, the point and as many fraction digits as fit in
// eight characters, truncated. False where the display writes something else.
bool exactDisplayText(const DecimalPlaces& number, char (&text)[kDisplayTextChars + 1]) {
    const long long highest = number.isZero() ? 0 : number.highestPlace();
    if (highest > (number.negative() ? 5 : 6)) {
        return false;
    }
    int32_t length = 0;
    if (number.negative()) {
        text[length++] = '-';
    }
    for (long long place = highest < 0 ? 0 : highest; place >= 0; --place) {
        text[length++] = static_cast<char>('0' + number.digitAt(place));
    }
    text[length++] = '.';
    for (long long place = -1; length < kDisplayTextChars; --place) {
        text[length++] = static_cast<char>('0' + number.digitAt(place));
    }
    text[length] = '\0';
    return true;
}

bool showsAs(float value, const char* text) {
    char shown[kDisplayTextChars + 1];
    formatParameterValue(value, shown, kDisplayTextChars);
    return std::strcmp(shown, text) == 0;
}

// The float nearest the typed number is the answer unless the display, which truncates, shows it
// as another text: 0.009999 is nearest to a float just below it, shown as 0.009998. Then the next
// float towards the typed number shows what was typed, since floats below 10^7 lie closer together
// than the display's last digit.
float floatShownAsTyped(float nearest, const DecimalPlaces& number) {
    char typed[kDisplayTextChars + 1];
    if (!std::isfinite(nearest) || !exactDisplayText(number, typed) || showsAs(nearest, typed)) {
        return nearest;
    }
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    for (const float neighbour :
         {std::nextafter(nearest, kInfinity), std::nextafter(nearest, -kInfinity)}) {
        if (showsAs(neighbour, typed)) {
            return neighbour;
        }
    }
    return nearest;
}

// A number from_chars read whole but could not hold: beyond the float range it is an infinity,
// below its smallest step it is a zero of its sign, or the subnormal its double rounds to.
float beyondTheFloatRange(const char* first, const char* last, const DecimalPlaces& number) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (number.highestPlace() >= 0) {
        return number.negative() ? -kInfinity : kInfinity;
    }
    double tiny = 0.0;
    const std::from_chars_result result = std::from_chars(first, last, tiny);
    if (result.ec != std::errc()) {
        tiny = 0.0;
    }
    const float rounded = static_cast<float>(tiny);
    return number.negative() && rounded == 0.0f ? -0.0f : rounded;
}

} // namespace

bool parseParameterValue(const char* text, float* value) {
    if (text == nullptr || value == nullptr) {
        return false;
    }
    const char* first = text;
    while (isBlank(*first)) {
        ++first;
    }
    const char* last = first + std::strlen(first);
    while (last > first && isBlank(last[-1])) {
        --last;
    }
    // from_chars takes no '+', but a user may well type one; "+-1" stays refused.
    if (first < last && *first == '+' && last - first > 1 && first[1] != '-') {
        ++first;
    }
    // from_chars is locale-free and rounds correctly, so a text means one float everywhere.
    float parsed = 0.0f;
    const std::from_chars_result result = std::from_chars(first, last, parsed);
    if (first == last || result.ptr != last ||
        (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)) {
        return false;
    }
    const DecimalPlaces number(first, last);
    *value = result.ec == std::errc() ? floatShownAsTyped(parsed, number)
                                      : beyondTheFloatRange(first, last, number);
    return true;
}

} // namespace larkvane
