#include "tools/text/FileName.h"

#include <gtest/gtest.h>

namespace larkvane::text {
namespace {

TEST(FileName, ExtensionIsWhatFollowsTheNamesLastDot) {
    struct Case {
        const char* path;
        const char* extension;
        const char* stem;
    };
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

} // namespace
} // namespace larkvane::text
