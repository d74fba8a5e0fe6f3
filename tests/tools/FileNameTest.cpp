/*
 * Checks how paths are split into folder, name, stem and extension, each test running a table of
 * paths through the functions under test.
 */
#include "tools/text/FileName.h"

#include <gtest/gtest.h>
#include <utility>

namespace larkvane::text {
namespace {

TEST(FileName, ExtensionIsWhatFollowsTheNamesLastDot) {
    struct Case {
        const char* path;
        const char* extension;
        const char* stem;
    };
    // A dot counts only inside the last part of the path and not as its first character, so
    // "a.d/song" and ".wav" have no extension. "song." has an empty one, yet its stem still loses
    // the dot.
    for (const Case c :
         {Case{"song.wav", "wav", "song"}, Case{"a/b.c/song.Flac", "Flac", "a/b.c/song"},
          Case{"take.1.aiff", "aiff", "take.1"}, Case{"a.d/song", "", "a.d/song"},
          Case{".wav", "", ".wav"}, Case{"dir/.hidden", "", "dir/.hidden"},
          Case{"dir/.hidden.ogg", "ogg", "dir/.hidden"}, Case{"song.", "", "song"},
          Case{"-", "", "-"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileExtension(c.path), c.extension);
        EXPECT_EQ(withoutExtension(c.path), c.stem);
    }
}

TEST(FileName, NameIsWhatFollowsTheLastSlash) {
    // std::pair deduces const char* for both members, which gives the entries of the list one
    // common type despite their different lengths.
    for (const auto& [path, name] :
         {std::pair{"song.wav", "song.wav"}, std::pair{"a/b.c/song.flac", "song.flac"},
          std::pair{"/", ""}, std::pair{"dir/", ""}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fileName(path), name);
    }
}

// The folder a temporary file is made in beside its target: never "", or FOLDER + "/.NAME" would
// put it at the root.
TEST(FileName, FolderIsWhatStandsBeforeTheLastSlash) {
    for (const auto& [path, folder] :
         {std::pair{"song.wav", "."}, std::pair{"a/b.c/song.flac", "a/b.c"},
          std::pair{"/song.wav", "/"},
          std::pair{"/home/me/.config/larkvane/settings", "/home/me/.config/larkvane"}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(folderName(path), folder);
    }
}

} // namespace
} // namespace larkvane::text
