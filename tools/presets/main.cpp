// Writes the factory presets into a folder: what presets/ in the source tree must hold. With
// --changes SLUG it prints that preset as --set takes it, for the scripts that draw it.

#include "PresetFiles.h"

#include <cstdio>
#include <string>

namespace {

int printChanges(const std::string& slug) {
    const auto changes = larkvane::presets::factoryPresetChanges(slug);
    if (!changes) {
        std::fprintf(stderr, "larkvane-factory-presets: no factory preset '%s'\n", slug.c_str());
        return 2;
    }
    std::printf("%s\n", changes->c_str());
    return 0;
}

int writeFiles(const std::string& folder) {
    for (const auto& file : larkvane::presets::factoryPresetFiles()) {
        const std::string path = folder + "/" + file.name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        const bool written = out != nullptr && std::fwrite(file.bytes.data(), 1, file.bytes.size(),
                                                           out) == file.bytes.size();
        if (out == nullptr || std::fclose(out) != 0 || !written) {
            std::fprintf(stderr, "larkvane-factory-presets: cannot write '%s'\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--changes") {
        return printChanges(argv[2]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: larkvane-factory-presets FOLDER | --changes SLUG\n");
        return 2;
    }
    return writeFiles(argv[1]);
}
