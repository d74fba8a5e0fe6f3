/*
 * Checks how typed text becomes parameter assignments, one NAME=VALUE at a time or as a list split
 * by commas. Both parsers answer true or false and pass their result and message back through
 * references. Messages are matched by a part of their text, so the wording around it may change.
 */
#include "tools/analyze/Setting.h"

#include <gtest/gtest.h>

namespace larkvane::analyze {
namespace {

// Spaces around the name and the value are dropped, the name keeps its capitals, and both 0 and 1
// are allowed.
TEST(ParseAssignment, AcceptsNameEqualsValueWithinRange) {
    struct Case {
        const char* text;
        const char* name;
        float value;
    };
    for (const Case c : {Case{"compres=0.2", "compres", 0.2f}, Case{" Output = 1 ", "Output", 1.0f},
                         Case{"mid=0", "mid", 0.0f}, Case{"sub=5e-1", "sub", 0.5f}}) {
        SCOPED_TRACE(c.text);
        Assignment a;
        std::string error;
        ASSERT_TRUE(parseAssignment(c.text, a, error)) << error;
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.value, c.value);
    }
}

TEST(ParseAssignment, RefusesWhatIsNotAValueFromZeroToOne) {
    struct Case {
        const char* text;
        const char* message;
    };
    // 1e99 is too large for a float and is refused as not a number, before the range is looked at.
    for (const Case c :
         {Case{"compres", "NAME=VALUE"}, Case{"=0.5", "no parameter name"},
          Case{"compres=", "is not a number"}, Case{"compres=abc", "not a number"},
          Case{"compres=0.5x", "not a number"}, Case{"compres=nan", "not a number"},
          Case{"compres=inf", "not a number"}, Case{"compres=1e99", "not a number"},
          Case{"compres=-0.1", "from 0 to 1"}, Case{"compres=1.01", "from 0 to 1"}}) {
        SCOPED_TRACE(c.text);
        Assignment a;
        std::string error;
        EXPECT_FALSE(parseAssignment(c.text, a, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ParseAssignmentList, SplitsOnCommasAndTheEmptyTextIsTheDefaults) {
    std::vector<Assignment> list;
    std::string error;
    ASSERT_TRUE(parseAssignmentList("compres=0.2,output=0.5", list, error)) << error;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "output");
    EXPECT_EQ(list[1].value, 0.5f);
    // The list still holds the two entries from before, so the parser has to empty it.
    ASSERT_TRUE(parseAssignmentList("  ", list, error));
    EXPECT_TRUE(list.empty());
    // Blank text as a whole means the defaults, but an empty item between or after commas is an
    // error.
    EXPECT_FALSE(parseAssignmentList("compres=0.2,,", list, error));
    EXPECT_FALSE(parseAssignmentList("compres=0.2,output", list, error));
    EXPECT_NE(error.find("'output'"), std::string::npos) << error;
}

} // namespace
} // namespace larkvane::analyze
