// --analyze replaces its picture and the two files of numbers together and complete, or leaves
// them as they were, and says why in its own words.
#include "ToolHarness.h"

#include <gtest/gtest.h>

namespace tooltest {
namespace {

std::vector<std::string> analyze(const ScratchFolder& folder, const std::string& picture,
                                 const std::string& compres) {
    return {"--plugin", modulePath(),         "--rate",    "8000",
            "--set",    "compres=" + compres, "--analyze", folder.file(picture)};
}

TEST(AnalyzeFiles, AFailedWriteLeavesTheEarlierPictureAndNumbersWhole) {
    ScratchFolder folder;
    for (const char* picture : {"a.png", "a.svg"}) {
        SCOPED_TRACE(picture);
        const std::string stem = std::string(picture).substr(0, 1);
        ASSERT_EQ(runRender(analyze(folder, picture, "0.3")).status, 0);
        const std::vector<std::string> names = {picture, stem + ".csv", stem + ".settings.csv"};
        std::vector<std::vector<uint8_t>> before;
        before.reserve(names.size());
        for (const std::string& name : names) {
            before.push_back(fileBytes(folder.file(name)));
        }
        // A disk that fills: every file written past 4 kB fails.
        RunLimits full;
        full.maxFileBytes = 4096;
        const RunResult failed = runRender(analyze(folder, picture, "0.9"), full);
        expectRefusal(failed, 1, "cannot write '" + folder.file(picture) + "': File too large");
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(fileBytes(folder.file(names[i])), before[i]) << names[i];
        }
        for (const std::string& name : folder.names()) {
            EXPECT_NE(name[0], '.') << "a temporary file left: " << name;
        }
    }
}

TEST(AnalyzeFiles, AMissingFolderIsSaidInOurWords) {
    const RunResult run =
        runRender({"--plugin", modulePath(), "--rate", "8000", "--analyze", "/nonexistent/x.png"});
    expectRefusal(run, 1, "cannot write '/nonexistent/x.png': No such file or directory");
    EXPECT_EQ(run.err.find("error while writing"), std::string::npos) << run.err;
}

} // namespace
} // namespace tooltest
