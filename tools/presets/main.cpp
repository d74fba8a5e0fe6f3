// Writes the factory presets into a folder: what presets/ in the source tree must hold.

#include "PresetFiles.h"

#include <cstdio>
#include <string>

// The folder must exist, as fopen creates none. The first file that fails ends the run with 1,
// leaving the earlier ones written; a wrong argument count gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: larkvane-factory-presets FOLDER\n");
        return 2;
    }
    for (const auto& file : larkvane::presets::factoryPresetFiles()) {
        const std::string path = std::string(argv[1]) + "/" + file.name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        const bool written = out != nullptr && std::fwrite(file.bytes.data(), 1, file.bytes.size(),
                                                           out) == file.bytes.size();
        // fclose counts too, because buffered bytes may fail only when flushed. The null test
        // comes first, so fclose never gets a null stream.
        if (out == nullptr || std::fclose(out) != 0 || !written) {
            std::fprintf(stderr, "larkvane-factory-presets: cannot write '%s'\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
