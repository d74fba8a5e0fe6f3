/*
 * Translates between the names a user types, file extensions and libsndfile's format codes, and
 * works out an output's format and path. Container and encoding travel as separate ints and are
 * combined only to ask libsndfile whether they go together. chooseOutputFormat() settles the
 * container first, since which encodings are possible depends on it; the path builders then take
 * that container to decide whether the input's extension may stay. Nothing is kept between calls,
 * and a request that cannot be met leaves as a UsageError.
 */
#include "AudioFormat.h"

#include "RenderError.h"
#include "tools/text/FileName.h"
#include "tools/text/TextCase.h"

#include <sndfile.h>

namespace larkvane::render {

namespace {

// Asks libsndfile itself, so no table of valid pairs has to be kept here. The check wants a whole
// SF_INFO, hence the fixed rate and channel count: the answer is for 48 kHz stereo.
bool holds(int container, int encoding) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = container | encoding;
    return sf_format_check(&info) != 0;
}

// The fallback has to be an encoding its container accepts, because chooseOutputFormat() uses it
// without another check. WAV, AIFF and FLAC all hold 24-bit integers.
int usualEncoding(int container) {
    return container == SF_FORMAT_OGG ? SF_FORMAT_VORBIS : SF_FORMAT_PCM_24;
}

} // namespace

std::optional<int> containerFromName(const std::string& name) {
    const std::string n = text::lowercase(name);
    if (n == "wav" || n == "wave") {
        return SF_FORMAT_WAV;
    }
    if (n == "aiff" || n == "aif") {
        return SF_FORMAT_AIFF;
    }
    if (n == "flac") {
        return SF_FORMAT_FLAC;
    }
    if (n == "ogg" || n == "oga") {
        return SF_FORMAT_OGG;
    }
    return std::nullopt;
}

std::optional<int> containerFromPath(const std::string& path) {
    const std::string extension = text::fileExtension(path);
    if (extension.empty()) {
        return std::nullopt;
    }
    return containerFromName(extension);
}

std::string extensionOf(int container) {
    switch (container) {
    case SF_FORMAT_AIFF:
        return "aiff";
    case SF_FORMAT_FLAC:
        return "flac";
    case SF_FORMAT_OGG:
        return "ogg";
    // A container other than the four gets "wav" here, while containerName() shows its number.
    default:
        return "wav";
    }
}

std::string containerName(int container) {
    switch (container) {
    case SF_FORMAT_WAV:
        return "WAV";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_FLAC:
        return "FLAC";
    case SF_FORMAT_OGG:
        return "Ogg";
    default:
        // libsndfile keeps the container in the bits above the low 16, so the shift leaves a small
        // number: 0x0B0000 becomes "format 11".
        return "format " + std::to_string(container >> 16);
    }
}

std::string encodingName(int encoding) {
    switch (encoding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return "8-bit";
    case SF_FORMAT_PCM_16:
        return "16-bit";
    case SF_FORMAT_PCM_24:
        return "24-bit";
    case SF_FORMAT_PCM_32:
        return "32-bit integer";
    case SF_FORMAT_FLOAT:
        return "32-bit float";
    case SF_FORMAT_DOUBLE:
        return "64-bit float";
    case SF_FORMAT_VORBIS:
        return "Vorbis";
    default:
        return "encoding " + std::to_string(encoding);
    }
}

int encodingFromBits(int container, const std::string& bits) {
    const std::string b = text::lowercase(bits);
    int encoding = 0;
    if (b == "8") {
        // 8-bit samples are unsigned in WAV but signed in AIFF and FLAC, so the container picks
        // the code.
        encoding = container == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
    } else if (b == "16") {
        encoding = SF_FORMAT_PCM_16;
    } else if (b == "24") {
        encoding = SF_FORMAT_PCM_24;
    } else if (b == "32") {
        encoding = SF_FORMAT_PCM_32;
    } else if (b == "float") {
        encoding = SF_FORMAT_FLOAT;
    } else if (b == "double") {
        encoding = SF_FORMAT_DOUBLE;
    } else {
        throw UsageError("--bits '" + bits + "' is not one of 8, 16, 24, 32, float, double");
    }
    // A known word can still be wrong for the container: FLAC takes 8, 16 and 24 but neither 32
    // nor float.
    if (!holds(container, encoding)) {
        throw UsageError(containerName(container) + " cannot hold " + encodingName(encoding) +
                         " samples (--bits " + bits + ")");
    }
    return encoding;
}

AudioFormat chooseOutputFormat(const std::optional<std::string>& formatName,
                               const std::optional<std::string>& bits,
                               const std::string& outputPath, AudioFormat input) {
    AudioFormat out;
    // --format outranks the extension: "flac" with out.wav writes FLAC data under that name.
    if (formatName) {
        const auto container = containerFromName(*formatName);
        if (!container) {
            throw UsageError("--format '" + *formatName + "' is not one of wav, aiff, flac, ogg");
        }
        out.container = *container;
    } else if (const std::string extension = text::fileExtension(outputPath); !extension.empty()) {
        const auto fromName = containerFromName(extension);
        // An unknown extension is an error and does not fall back to the input's container, which
        // would put, say, WAV data in a file called mix.mp3.
        if (!fromName) {
            throw UsageError("will not write '" + outputPath + "': no format is known for '." +
                             extension + "'; name a .wav, .aiff, .flac or .ogg file, or say " +
                             "what to write with --format");
        }
        out.container = *fromName;
    } else {
        out.container = input.container;
    }
    if (out.container == SF_FORMAT_OGG) {
        // Ogg is handled before encodingFromBits(), so the user reads that Vorbis has no bit
        // depth, not that one particular depth is unsupported.
        if (bits) {
            throw UsageError("Ogg Vorbis has no bit depth; leave out --bits " + *bits);
        }
        out.encoding = SF_FORMAT_VORBIS;
    } else if (bits) {
        out.encoding = encodingFromBits(out.container, *bits);
    } else {
        // Without --bits the input's encoding is kept where possible: float WAV to AIFF stays
        // float, float WAV to FLAC becomes 24-bit.
        out.encoding =
            holds(out.container, input.encoding) ? input.encoding : usualEncoding(out.container);
    }
    return out;
}

std::string defaultOutputPath(const std::string& inputPath, int container) {
    const std::string extension = text::fileExtension(inputPath);
    // song.aif stays .aif, song.wave stays .wave: only a change of container changes it.
    const bool keepExtension = !extension.empty() && containerFromPath(inputPath) == container;
    return text::withoutExtension(inputPath) + "-larkvane." +
           (keepExtension ? extension : extensionOf(container));
}

// No suffix is added here, unlike in defaultOutputPath(); only the folder and perhaps the
// extension differ from the input. For the folder "out", in/song.aif gives out/song.aif as AIFF
// and out/song.flac as FLAC.
std::string outputPathIn(const std::string& folder, const std::string& inputPath, int container) {
    const std::string name = text::fileName(inputPath);
    const std::string extension = text::fileExtension(name);
    const bool keepExtension = !extension.empty() && containerFromPath(name) == container;
    const std::string base =
        keepExtension ? name : text::withoutExtension(name) + "." + extensionOf(container);
    // "out" and "out/" give the same path. An empty folder adds no slash, since that would turn a
    // relative name into one at the root.
    return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + base;
}

} // namespace larkvane::render
