#pragma once

#include <optional>
#include <string>

namespace larkvane::render {

// libsndfile format codes: the container (SF_FORMAT_TYPEMASK part) and the sample encoding.
struct AudioFormat {
    int container = 0;
    int encoding = 0;
    int code() const { return container | encoding; }
};

// "wav", "aiff" (or "aif"), "flac", "ogg"; case-insensitive. Empty when unknown.
std::optional<int> containerFromName(const std::string& name);
// The container a file name's extension stands for.
std::optional<int> containerFromPath(const std::string& path);
std::string extensionOf(int container);
// WAV, AIFF, FLAC and Ogg: the containers the tool writes.
bool writesContainer(int container);
// Why `format` cannot be written at `sampleRate` (a usage error); "" when it can.
std::string rateProblem(AudioFormat format, int sampleRate);
std::string containerName(int container);

// "8", "16", "24", "32" (integer), "float", "double"; throws UsageError when the container
// cannot hold it.
int encodingFromBits(int container, const std::string& bits);
std::string encodingName(int encoding);

// The output's format: what the user asked for, else what the output name says, else (a name
// without an extension) the input's, WAV for a container the tool does not write; an encoding
// the chosen container cannot hold (or MP3) falls back to its usual one, 24 bits. Throws UsageError
// for an unknown --format or --bits and for an extension no format is known for, unless --format
// says what to write.
AudioFormat chooseOutputFormat(const std::optional<std::string>& formatName,
                               const std::optional<std::string>& bits,
                               const std::string& outputPath, AudioFormat input);

// NAME-larkvane.EXT beside the input; an extension of a format the tool does not write stays
// in the name (g.caf -> g-larkvane.caf.wav).
std::string defaultOutputPath(const std::string& inputPath, int container);
// FOLDER/NAME.EXT: the input's own file name in another folder, its extension changed only with
// the container (g.caf -> FOLDER/g.caf.wav).
std::string outputPathIn(const std::string& folder, const std::string& inputPath, int container);

} // namespace larkvane::render
