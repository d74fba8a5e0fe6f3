#include "DemoSignal.h"

#include "dsp/math/Power.h"
#include "dsp/math/Sine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace larkvane::render {

namespace {

struct Note {
    double start;  // seconds
    double length; // seconds until the string is damped
    int midiNote;
    double pan; // 0 left .. 1 right
};

// Power chords (root and fifth) in E, eighth notes at 120 beats per minute.
std::vector<Note> riff() {
    const double eighth = 0.25;
    struct Chord {
        int step;
        int steps;
        int root;
    };
    const Chord chords[] = {{0, 1, 40},  {1, 1, 40},  {2, 2, 43},  {4, 2, 45},
                            {7, 1, 40},  {8, 1, 43},  {9, 2, 45},  {11, 1, 46},
                            {12, 2, 45}, {14, 2, 43}, {16, 1, 40}, {17, 1, 40},
                            {18, 2, 43}, {20, 2, 45}, {22, 2, 38}, {24, 8, 40}};
    std::vector<Note> notes;
    for (const Chord& c : chords) {
        const double start = c.step * eighth;
        const double length = c.steps * eighth;
        // A downstroke: the fifth sounds a few milliseconds after the root.
        notes.push_back({start, length, c.root, 0.35});
        notes.push_back({start + 0.006, length, c.root + 7, 0.65});
        notes.push_back({start + 0.012, length, c.root + 12, 0.5});
    }
    return notes;
}

// A small deterministic noise source for the pluck's initial excitation.
class Noise {
  public:
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

  private:
    uint32_t state_ = 0x2545F491u;
};

// Equal temperament from A4 = 440 Hz. Our pow takes a base in [0, 1], so the octaves go down from
// a half: the result is the same bits on every machine, as the C library's pow is not.
double noteFrequency(int midiNote) {
    const double octaves = (midiNote - 69) / 12.0;
    return octaves <= 0.0 ? 440.0 * math::correctlyRoundedPow(0.5, -octaves)
                          : 440.0 / math::correctlyRoundedPow(0.5, octaves);
}

// Constant-power pan, 0 left .. 1 right, as a fraction of a quarter turn. The left gain is the
// sine of the mirrored position, so a centred string gets the same gain on both sides.
double panGain(double quarterTurns) {
    return math::correctlyRoundedSin(quarterTurns * 1.5707963267948966);
}

// One Karplus-Strong string: a delay line of one period filled with noise, averaged and
// slightly damped on each pass.
void pluck(const Note& note, int sampleRate, Noise& noise, std::vector<double>& out) {
    const double frequency = noteFrequency(note.midiNote);
    const auto period = static_cast<std::size_t>(std::lround(sampleRate / frequency));
    std::vector<double> line(period);
    double soft = 0.0;
    for (double& s : line) {
        soft = 0.5 * soft + 0.5 * noise.next(); // a pick, not a razor
        s = soft;
    }
    const auto first = static_cast<std::size_t>(std::lround(note.start * sampleRate));
    const auto held = static_cast<std::size_t>(std::lround(note.length * sampleRate));
    const auto release = static_cast<std::size_t>(sampleRate / 50); // 20 ms palm mute
    const std::size_t frames = out.size() / 2;
    const double left = panGain(1.0 - note.pan);
    const double right = panGain(note.pan);
    std::size_t at = 0;
    for (std::size_t i = 0; i < held + release && first + i < frames; ++i) {
        double gain = 1.0;
        if (i >= held) {
            gain = 1.0 - static_cast<double>(i - held) / static_cast<double>(release);
        }
        const double sample = line[at] * gain;
        const std::size_t nextAt = at + 1 == period ? 0 : at + 1;
        line[at] = 0.996 * (0.5 * (line[at] + line[nextAt]));
        at = nextAt;
        out[2 * (first + i)] += sample * left;
        out[2 * (first + i) + 1] += sample * right;
    }
}

} // namespace

std::vector<double> demoRiff(int sampleRate) {
    const std::vector<Note> notes = riff();
    double end = 0.0;
    for (const Note& n : notes) {
        end = std::max(end, n.start + n.length);
    }
    const auto frames = static_cast<std::size_t>(std::lround(end * sampleRate));
    std::vector<double> out(2 * frames, 0.0);
    Noise noise;
    for (const Note& n : notes) {
        pluck(n, sampleRate, noise, out);
    }
    double peak = 0.0;
    for (double s : out) {
        peak = std::max(peak, std::fabs(s));
    }
    if (peak > 0.0) {
        const double scale = 0.25 / peak;
        for (double& s : out) {
            s *= scale;
        }
    }
    return out;
}

} // namespace larkvane::render
