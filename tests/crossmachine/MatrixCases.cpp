#include "MatrixCases.h"

namespace larkvane::crossmachine {

namespace {

constexpr int32_t kParameterCount = 10;

struct FixedSetting {
    const char* name;
    float values[kParameterCount]; // Compres, Presnce, High, Mid, Low, Sub, HSpeakr, LSpeakr,
                                   // Speed, Output
};

// The heaviest setting (all twenty stages, steepest cut), a clean one, and one between.
constexpr FixedSetting kFixedSettings[] = {
    {"heavy", {1.0f, 1.0f, 0.9f, 0.6f, 0.8f, 0.7f, 0.95f, 0.9f, 0.0f, 0.7f}},
    {"clean", {0.3f, 0.2f, 0.35f, 0.65f, 0.45f, 0.9f, 0.35f, 0.65f, 0.25f, 0.5f}},
    {"driven", {0.85f, 0.55f, 0.75f, 0.3f, 0.6f, 0.15f, 0.6f, 0.75f, 1.0f, 1.0f}},
};

// A full-scale saw-tooth from a 32-bit phase: the conversion and the scaling are exact.
double sawTooth(uint32_t phase) {
    return static_cast<double>(static_cast<int32_t>(phase)) * (1.0 / 2147483648.0);
}

// The phase step of a frequency given in millihertz.
uint32_t phaseStep(uint64_t milliHertz, int sampleRate) {
    return static_cast<uint32_t>((milliHertz << 32) / (static_cast<uint64_t>(sampleRate) * 1000));
}

} // namespace

std::string MatrixCase::name() const {
    return setting + "-" + std::to_string(sampleRate) + (doublePath ? "-double" : "-float");
}

std::vector<MatrixCase> matrixCases() {
    std::vector<std::string> settings = {"defaults"};
    for (const FixedSetting& s : kFixedSettings) {
        settings.push_back(s.name);
    }
    settings.push_back("sweep");
    std::vector<MatrixCase> cases;
    for (const std::string& setting : settings) {
        for (int rate : {44100, 48000, 88200, 96000}) {
            for (bool doublePath : {false, true}) {
                cases.push_back({setting, rate, doublePath});
            }
        }
    }
    return cases;
}

std::vector<std::pair<int32_t, float>> parametersForBlock(const std::string& setting,
                                                          int32_t blockIndex) {
    std::vector<std::pair<int32_t, float>> values;
    if (setting == "sweep") {
        // Each parameter walks 0..1 in 64 steps with its own stride, so the combinations keep
        // changing and both ends of every range are met.
        for (int32_t i = 0; i < kParameterCount; ++i) {
            const int32_t step = (blockIndex * (2 * i + 3) + 17 * i) % 64;
            values.push_back({i, static_cast<float>(step) / 63.0f});
        }
        return values;
    }
    if (blockIndex != 0) {
        return values;
    }
    for (const FixedSetting& s : kFixedSettings) {
        if (setting == s.name) {
            for (int32_t i = 0; i < kParameterCount; ++i) {
                values.push_back({i, s.values[i]});
            }
        }
    }
    return values;
}

int32_t blockFrames(int32_t blockIndex) {
    constexpr int32_t kSizes[] = {256, 77, 512, 1, 300, 128};
    return kSizes[blockIndex % 6];
}

void makeInput(int sampleRate, int32_t frames, std::vector<double>& left,
               std::vector<double>& right) {
    left.assign(static_cast<size_t>(frames), 0.0);
    right.assign(static_cast<size_t>(frames), 0.0);
    // Notes of A2..E4 (in millihertz), one every eighth of a second; the last fifth is silence.
    constexpr uint64_t kNotes[] = {110000, 146832, 164814, 220000, 246942, 329628};
    const int32_t noteFrames = sampleRate / 8;
    const int32_t soundFrames = frames - frames / 5;
    uint32_t phaseLeft = 0;
    uint32_t phaseRight = 0x40000000u;
    uint32_t noise = 12345u;
    double envelope = 0.0;
    uint32_t stepLeft = 0;
    uint32_t stepRight = 0;
    for (int32_t n = 0; n < soundFrames; ++n) {
        if (n % noteFrames == 0) {
            const uint64_t note = kNotes[(n / noteFrames) % 6];
            stepLeft = phaseStep(note, sampleRate);
            stepRight = phaseStep(note * 3 / 2, sampleRate);
            envelope = 0.9;
        }
        noise = noise * 1664525u + 1013904223u;
        const double hiss = sawTooth(noise) * 0.001;
        left[static_cast<size_t>(n)] = envelope * sawTooth(phaseLeft) + hiss;
        right[static_cast<size_t>(n)] = envelope * 0.7 * sawTooth(phaseRight) - hiss;
        phaseLeft += stepLeft;
        phaseRight += stepRight;
        envelope *= 0.99985;
    }
}

} // namespace larkvane::crossmachine
