/*
 * Settles the container and encoding of an output file and derives its name, using libsndfile's
 * format codes throughout. A container code and an encoding code occupy separate bits and are
 * joined with |. chooseOutputFormat() picks the container first, because the encodings on offer
 * depend on it. Whether the sample rate fits is a separate question for rateProblem(), which has
 * the library open a file that goes nowhere. The naming functions take the container and keep a
 * known extension when it already fits.
 */
#include "AudioFormat.h"

#include "RenderError.h"
#include "tools/text/FileName.h"
#include "tools/text/TextCase.h"

#include <sndfile.h>

namespace larkvane::render {

namespace {

// Asks about a stereo file, at 48000 Hz unless told otherwise, so the answer speaks for that
// layout and rate.
bool holds(int container, int encoding, int sampleRate = 48000) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = container | encoding;
    return sf_format_check(&info) != 0;
}

// The encodings written as they are read: the library reads MP3 in any container but writes it
// in none of ours, and sf_format_check does not say so.
bool keepsEncoding(int container, int encoding) {
    switch (encoding) {
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
        return false;
    default:
        return holds(container, encoding);
    }
}

// The fallback when the input's encoding cannot be kept: Vorbis for Ogg, and 24-bit for the rest,
// which WAV, AIFF and FLAC can all hold.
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

// These are the containers containerFromName() can return; a new one has to be added in both
// places, and to the names and extensions below.
bool writesContainer(int container) {
    return container == SF_FORMAT_WAV || container == SF_FORMAT_AIFF ||
           container == SF_FORMAT_FLAC || container == SF_FORMAT_OGG;
}

namespace {

// A file that takes every byte and keeps none, to ask the library whether it would write a
// format: some limits (FLAC's and Vorbis's highest rates) only its encoders know.
sf_count_t nothingLength(void*) {
    // Length and position stay at 0, which looks like an empty file at its start.
    return 0;
}
sf_count_t nothingSeek(sf_count_t, int, void*) {
    return 0;
}
sf_count_t nothingRead(void*, sf_count_t, void*) {
    return 0;
}
sf_count_t nothingWrite(const void*, sf_count_t count, void*) {
    // Reports the full count as taken; anything less would look like a failed write.
    return count;
}
sf_count_t nothingTell(void*) {
    return 0;
}

bool opensForWriting(AudioFormat format, int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = format.code();
    // The cheap check comes first and spares opening an encoder for a pair the library rejects
    // outright.
    if (sf_format_check(&info) == 0) {
        return false;
    }
    SF_VIRTUAL_IO nowhere{nothingLength, nothingSeek, nothingRead, nothingWrite, nothingTell};
    SNDFILE* file = sf_open_virtual(&nowhere, SFM_WRITE, &info, nullptr);
    if (file == nullptr) {
        return false;
    }
    // Some encoders start on the first frame.
    const float silence[2] = {};
    // One frame is two floats here, one for each channel, and the call returns frames, hence the
    // comparison with 1.
    const bool wrote = sf_writef_float(file, silence, 1) == 1;
    // sf_close() stands first so that it runs even when the write failed; an error on closing
    // counts as a refusal too.
    return sf_close(file) == 0 && wrote;
}

} // namespace

std::string rateProblem(AudioFormat format, int sampleRate) {
    if (opensForWriting(format, sampleRate)) {
        // An empty text means that the rate fits.
        return {};
    }
    return containerName(format.container) + " cannot hold " + encodingName(format.encoding) +
           " samples at " + std::to_string(sampleRate) +
           " Hz: choose another --rate, or another format (--format, or the output name)";
}

std::optional<int> containerFromPath(const std::string& path) {
    const std::string extension = text::fileExtension(path);
    if (extension.empty()) {
        return std::nullopt;
    }
    // An unknown extension and a missing one both end as an empty optional; a caller that must
    // tell them apart looks at the extension itself, as chooseOutputFormat() does.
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
        // The container's code lies above the low 16 bits: SF_FORMAT_AU, 0x030000, reads "format
        // 3".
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
        // WAV stores 8-bit samples unsigned, while AIFF and FLAC normally use signed ones.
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
    // The word may be valid and still not suit the container: "float" passes for WAV but is
    // refused for FLAC.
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
    if (formatName) {
        const auto container = containerFromName(*formatName);
        if (!container) {
            throw UsageError("--format '" + *formatName + "' is not one of wav, aiff, flac, ogg");
        }
        // --format outranks the output's extension: with "flac", a path ending in .wav still gets
        // FLAC data.
        out.container = *container;
    } else if (const std::string extension = text::fileExtension(outputPath); !extension.empty()) {
        // An extension that names no format is an error and does not fall back to the input's
        // container, so a mistyped name is noticed.
        const auto fromName = containerFromName(extension);
        if (!fromName) {
            throw UsageError("will not write '" + outputPath + "': no format is known for '." +
                             extension + "'; name a .wav, .aiff, .flac or .ogg file, or say " +
                             "what to write with --format");
        }
        out.container = *fromName;
    } else {
        // An input in a container we do not write (CAF, W64, AU, VOC, MP3, ...) becomes WAV.
        out.container = writesContainer(input.container) ? input.container : SF_FORMAT_WAV;
    }
    // Ogg is settled before the input's encoding is looked at, so it gets Vorbis whatever came in.
    if (out.container == SF_FORMAT_OGG) {
        if (bits) {
            throw UsageError("Ogg Vorbis has no bit depth; leave out --bits " + *bits);
        }
        out.encoding = SF_FORMAT_VORBIS;
    } else if (bits) {
        out.encoding = encodingFromBits(out.container, *bits);
    } else {
        // A 16-bit WAV going to FLAC stays 16-bit; a float one cannot, and becomes 24-bit.
        out.encoding = keepsEncoding(out.container, input.encoding) ? input.encoding
                                                                    : usualEncoding(out.container);
    }
    return out;
}

namespace {

// `path` without its extension, then `suffix` and the extension of `container`. song.aif stays
// .aif and song.wave .wave: only a change of container changes a name we know. An extension of
// another format stays in the name (g.caf -> g-larkvane.caf.wav), so that inputs that differ
// only by it do not all land on one output.
std::string renamed(const std::string& path, const std::string& suffix, int container) {
    const std::string extension = text::fileExtension(path);
    if (extension.empty()) {
        // For a WAV output, "take" with the suffix "-larkvane" gives "take-larkvane.wav".
        return path + suffix + "." + extensionOf(container);
    }
    const std::optional<int> named = containerFromPath(path);
    // An empty optional equals no container, so an unknown extension goes on to the lines below.
    // For AIFF, song.aif returns here as song-larkvane.aif.
    if (named == container) {
        return text::withoutExtension(path) + suffix + "." + extension;
    }
    // A known extension is dropped and an unknown one kept: for WAV, song.flac gives
    // song-larkvane.wav.
    const std::string kept = named ? std::string() : "." + extension;
    return text::withoutExtension(path) + suffix + kept + "." + extensionOf(container);
}

} // namespace

std::string defaultOutputPath(const std::string& inputPath, int container) {
    // The suffix keeps the result, which lands beside the input, from taking the input's own name.
    return renamed(inputPath, "-larkvane", container);
}

std::string outputPathIn(const std::string& folder, const std::string& inputPath, int container) {
    // The slash is added only where it is missing: "out" and "out/" both give "out/take.wav" for
    // "in/take.wav", and an empty folder gives the bare "take.wav".
    return folder + (folder.empty() || folder.back() == '/' ? "" : "/") +
           renamed(text::fileName(inputPath), "", container);
}

} // namespace larkvane::render
