// Build step: writes manifest.ttl, larkvane.ttl and presets.ttl into the bundle folder.

#include "BundleTurtle.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The stream is closed before it is tested, so a write error that shows only when the buffered
// text is flushed is reported like a failed open.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "larkvane-lv2-turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: larkvane-lv2-turtle BUNDLE-FOLDER BINARY-FILE-NAME UI-FILE-NAME\n");
        return 2;
    }
    const std::string folder = argv[1];
    using namespace larkvane::lv2;
    // The && chain stops at the first file that fails: the later ones are not written, the earlier
    // ones stay in the folder. That ends in exit code 1, a wrong argument count in 2.
    const bool written = writeFile(folder + "/manifest.ttl", manifestTurtle(argv[2], argv[3])) &&
                         writeFile(folder + "/larkvane.ttl", pluginTurtle()) &&
                         writeFile(folder + "/presets.ttl", presetsTurtle());
    return written ? 0 : 1;
}
