// The editor's golden images drawn by the Windows build, run under wine by the MinGW stage: the
// pixels must be the Linux build's, bit for bit.
//   larkvane-editor-pixels-check.exe GOLDEN-FOLDER     exit status 0 when every image matches

#include "tests/editor/EditorImages.h"
#include "tools/png/PngFile.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: larkvane-editor-pixels-check GOLDEN-FOLDER\n");
        return 2;
    }
    namespace test = larkvane::editor::test;
    int failures = 0;
    for (const test::ImageCase& c : test::imageCases()) {
        const std::string path = std::string(argv[1]) + "/" + c.name + ".png";
        larkvane::editor::PixelBuffer golden;
        if (!larkvane::png::readPng(path, golden)) {
            std::printf("FAIL %s: cannot read %s\n", c.name, path.c_str());
            ++failures;
            continue;
        }
        const auto differing =
            static_cast<unsigned long>(test::differingPixels(test::renderCase(c), golden));
        std::printf("%s %s: %lu pixels differ\n", differing == 0 ? "ok  " : "FAIL", c.name,
                    differing);
        failures += differing == 0 ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
