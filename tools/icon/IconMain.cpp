// larkvane-icon FILE.png [SIZE]: the app icon, drawn by the editor's canvas.
#include "editor/Icon.h"
#include "tools/png/PngFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Draws the icon at SIZE, or at 256 when none is given, and writes it to FILE.png. The exit status
// is 2 for a bad command line and 1 for a failed write.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: larkvane-icon FILE.png [SIZE]\n");
        return 2;
    }
    int size = 256;
    if (argc == 3) {
        char* end = nullptr;
        const long asked = std::strtol(argv[2], &end, 10);
        // Text after the digits, as in 64px, is refused; an overflowing number becomes LONG_MAX or
        // LONG_MIN, which the range refuses.
        if (end == argv[2] || *end != '\0' || asked < 16 || asked > 4096) {
            std::fprintf(stderr, "larkvane-icon: SIZE must be a whole number from 16 to 4096\n");
            return 2;
        }
        size = static_cast<int>(asked);
    }
    if (!larkvane::png::writePng(argv[1], larkvane::editor::drawIcon(size), true)) {
        std::fprintf(stderr, "larkvane-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
