// Writes the constant tables of dsp/math from MPFR, each value split into three doubles
// (hi + mid + lo, each the nearest double to what is left), printed as exact hex literals.
// Usage: larkvane_make_math_tables OUTDIR
#include <mpfr.h>

#include <cstdio>
#include <string>

namespace {

// Computes the values for SineTable.h, LogTable.h and ExpTable.h and prints them as C++ source
// into a folder that must already exist. main runs the three writers in turn; each opens its
// header with openHeader, prints its arrays and ends with closeHeader. Values are worked out at
// 600 bits, far more than the roughly 160 bits three doubles take from them, so the error of the
// calculation stays well below the last part printed. Array sizes such as 102 and 93 are printed
// as fixed text, so a changed loop range needs its size changed too.
constexpr mpfr_prec_t kPrecision = 600;

// Frees its number when it leaves scope. MPFR starts v as NaN, so it has to be set before it is
// read. Do not copy a Value: both copies would clear the same memory.
struct Value {
    mpfr_t v;
    Value() { mpfr_init2(v, kPrecision); }
    ~Value() { mpfr_clear(v); }
};

std::string hex(double d) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", d);
    return text;
}

// "{hi, mid, lo}" of v.
std::string triple(const mpfr_t v) {
    Value rest;
    mpfr_set(rest.v, v, MPFR_RNDN);
    std::string out = "{";
    for (int i = 0; i < 3; ++i) {
        // The subtraction that follows is exact at this precision, so each part corrects the one
        // before, and has the opposite sign when that one was rounded away from zero. A value of 1
        // gives 1, 0, 0.
        const double d = mpfr_get_d(rest.v, MPFR_RNDN);
        mpfr_sub_d(rest.v, rest.v, d, MPFR_RNDN);
        out += hex(d);
        out += i < 2 ? ", " : "}";
    }
    return out;
}

double nearest(const mpfr_t v) {
    return mpfr_get_d(v, MPFR_RNDN);
}

// Returns null after printing the reason, and the calling writer then returns false. Only the
// first line of what gets its comment slashes here, so a text of several lines brings them for the
// rest.
FILE* openHeader(const std::string& folder, const char* name, const char* what) {
    const std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        std::perror(path.c_str());
        return nullptr;
    }
    std::fprintf(
        f,
        "#pragma once\n\n// %s\n// Written by tests/math/MakeMathTables.cpp from MPFR; "
        "regenerate rather than edit.\n\n#include \"Triple.h\"\n\nnamespace larkvane::math "
        "{\n\n// clang-format off\n",
        what);
    return f;
}

void closeHeader(FILE* f) {
    std::fprintf(f, "// clang-format on\n\n} // namespace larkvane::math\n");
    std::fclose(f);
}

// (-1)^n / factorial(first + step * n) for n = 1..count, as triples.
void writeSeries(FILE* f, const char* name, int first, int count, bool alternate) {
    std::fprintf(f, "constexpr Triple %s[%d] = {\n", name, count);
    Value c;
    for (int n = 1; n <= count; ++n) {
        // The argument grows by 2 a term: over seven terms, first = 1 gives 3!, 5! up to 15!, and
        // first = 0 gives 2!, 4! up to 14!.
        mpfr_fac_ui(c.v, static_cast<unsigned long>(first) + 2ul * static_cast<unsigned long>(n),
                    MPFR_RNDN);
        mpfr_ui_div(c.v, 1, c.v, MPFR_RNDN);
        if (alternate && n % 2 == 1) {
            mpfr_neg(c.v, c.v, MPFR_RNDN);
        }
        std::fprintf(f, "    %s,\n", triple(c.v).c_str());
    }
    std::fprintf(f, "};\n");
}

bool writeSine(const std::string& folder) {
    FILE* f = openHeader(folder, "SineTable.h",
                         "sin(k/64) and cos(k/64) for k = 0..101; the Taylor coefficients of sin "
                         "and cos.");
    if (f == nullptr) {
        return false;
    }
    std::fprintf(f, "constexpr int kSineTableSize = 102;\n\n");
    std::fprintf(
        f, "// The first two words of sin(k/64) and cos(k/64), together for one load each.\n");
    std::fprintf(
        f, "struct alignas(16) SineCosine {\n    double sinHi, sinMid, cosHi, cosMid;\n};\n\n");
    Value a, s, c;
    // The third words are gathered while the first table is being printed, because they go into an
    // array of their own after it closes.
    std::string lows = "constexpr double kSineLow[kSineTableSize][2] = {\n";
    std::fprintf(f, "constexpr SineCosine kSineCosine[kSineTableSize] = {\n");
    for (int k = 0; k < 102; ++k) {
        mpfr_set_ui(a.v, static_cast<unsigned long>(k), MPFR_RNDN);
        // Exact, as 64 is a power of two. The last point, 101/64 = 1.578125, lies just above pi/2.
        mpfr_div_ui(a.v, a.v, 64, MPFR_RNDN);
        mpfr_sin_cos(s.v, c.v, a.v, MPFR_RNDN);
        Value restS, restC;
        double w[3], u[3];
        mpfr_set(restS.v, s.v, MPFR_RNDN);
        mpfr_set(restC.v, c.v, MPFR_RNDN);
        for (int i = 0; i < 3; ++i) {
            w[i] = nearest(restS.v);
            mpfr_sub_d(restS.v, restS.v, w[i], MPFR_RNDN);
            u[i] = nearest(restC.v);
            mpfr_sub_d(restC.v, restC.v, u[i], MPFR_RNDN);
        }
        std::fprintf(f, "    {%s, %s, %s, %s},\n", hex(w[0]).c_str(), hex(w[1]).c_str(),
                     hex(u[0]).c_str(), hex(u[1]).c_str());
        lows += "    {" + hex(w[2]) + ", " + hex(u[2]) + "},\n";
    }
    std::fprintf(f, "};\n\n// The third words: sin, then cos.\n%s};\n\n", lows.c_str());
    std::fprintf(f, "// -1/3!, +1/5!, ... -1/15!\n");
    writeSeries(f, "kSineSeries", 1, 7, true);
    std::fprintf(f, "\n// -1/2!, +1/4!, ... -1/14!\n");
    writeSeries(f, "kCosineSeries", 0, 7, true);
    closeHeader(f);
    return true;
}

bool writeLog(const std::string& folder) {
    FILE* f = openHeader(folder, "LogTable.h",
                         "For m near 1 + i/128, i = -38..54: r, the double nearest 1/(1 + i/128),\n"
                         "// and -log(r); ln 2; the coefficients of log(1 + t).");
    if (f == nullptr) {
        return false;
    }
    std::fprintf(f, "constexpr int kLogTableFirst = -38;\nconstexpr int kLogTableSize = 93;\n\n");
    std::fprintf(f, "struct LogEntry {\n    double reciprocal;\n    Triple minusLog;\n};\n\n");
    std::fprintf(f, "constexpr LogEntry kLogTable[kLogTableSize] = {\n");
    Value c, l;
    // The points run from 90/128 = 0.703125 to 182/128 = 1.421875, just outside sqrt(1/2) and
    // sqrt(2).
    for (int i = -38; i <= 54; ++i) {
        mpfr_set_si(c.v, 128 + i, MPFR_RNDN);
        mpfr_div_ui(c.v, c.v, 128, MPFR_RNDN);
        mpfr_ui_div(c.v, 1, c.v, MPFR_RNDN);
        const double r = i == 0 ? 1.0 : nearest(c.v);
        // The logarithm is taken of the rounded r, not of 1/(1 + i/128), so log(m) = log(m * r) +
        // minusLog holds without the rounding error of r. For i = 0, r is 1 and minusLog is zero.
        mpfr_set_d(l.v, r, MPFR_RNDN);
        mpfr_log(l.v, l.v, MPFR_RNDN);
        mpfr_neg(l.v, l.v, MPFR_RNDN);
        std::fprintf(f, "    {%s, %s},\n", hex(r).c_str(), triple(l.v).c_str());
    }
    std::fprintf(f, "};\n\n");
    mpfr_const_log2(l.v, MPFR_RNDN);
    std::fprintf(f, "constexpr Triple kLn2 = %s;\n\n", triple(l.v).c_str());
    std::fprintf(f, "// (-1)^(n+1)/n for n = 2..21\nconstexpr Triple kLogSeries[20] = {\n");
    for (int n = 2; n <= 21; ++n) {
        // The signs start at -1/2, +1/3; the term for n = 1 is t itself and needs no coefficient.
        mpfr_set_si(c.v, n % 2 == 0 ? -1 : 1, MPFR_RNDN);
        mpfr_div_ui(c.v, c.v, static_cast<unsigned long>(n), MPFR_RNDN);
        std::fprintf(f, "    %s,\n", triple(c.v).c_str());
    }
    std::fprintf(f, "};\n");
    closeHeader(f);
    return true;
}

bool writeExp(const std::string& folder) {
    FILE* f =
        openHeader(folder, "ExpTable.h",
                   "2^(j/128) for j = 0..127; ln(2)/128 in four parts, the first three of\n"
                   "// 35 bits so that k times each is exact for |k| < 2^18; 1/n! for n = 2..14.");
    if (f == nullptr) {
        return false;
    }
    Value v, rest;
    std::fprintf(f, "constexpr Triple kPowersOfTwo128[128] = {\n");
    for (int j = 0; j < 128; ++j) {
        mpfr_set_ui(v.v, static_cast<unsigned long>(j), MPFR_RNDN);
        mpfr_div_ui(v.v, v.v, 128, MPFR_RNDN);
        mpfr_ui_pow(v.v, 2, v.v, MPFR_RNDN);
        std::fprintf(f, "    %s,\n", triple(v.v).c_str());
    }
    std::fprintf(f, "};\n\n");
    mpfr_const_log2(rest.v, MPFR_RNDN);
    mpfr_div_ui(rest.v, rest.v, 128, MPFR_RNDN);
    // Has to come before the loop below, which uses up rest.
    mpfr_ui_div(v.v, 1, rest.v, MPFR_RNDN);
    std::fprintf(f, "constexpr double k128OverLn2 = %s;\n", hex(nearest(v.v)).c_str());
    mpfr_t part;
    // Setting a 35-bit variable does the rounding to 35 bits. With a k of up to 18 bits the
    // product needs at most 53, the width of a double.
    mpfr_init2(part, 35);
    const char* names[] = {"kLn2Over128Hi", "kLn2Over128Mid", "kLn2Over128Low"};
    for (const char* name : names) {
        mpfr_set(part, rest.v, MPFR_RNDN);
        std::fprintf(f, "constexpr double %s = %s;\n", name,
                     hex(mpfr_get_d(part, MPFR_RNDN)).c_str());
        mpfr_sub(rest.v, rest.v, part, MPFR_RNDN);
    }
    mpfr_clear(part);
    std::fprintf(f, "constexpr double kLn2Over128Tail = %s;\n\n", hex(nearest(rest.v)).c_str());
    std::fprintf(f, "constexpr Triple kExpSeries[13] = {\n");
    for (int n = 2; n <= 14; ++n) {
        mpfr_fac_ui(v.v, static_cast<unsigned long>(n), MPFR_RNDN);
        mpfr_ui_div(v.v, 1, v.v, MPFR_RNDN);
        std::fprintf(f, "    %s,\n", triple(v.v).c_str());
    }
    std::fprintf(f, "};\n");
    closeHeader(f);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // A writer that fails stops those after it, while headers already written stay in place.
    return writeSine(folder) && writeLog(folder) && writeExp(folder) ? 0 : 1;
}
