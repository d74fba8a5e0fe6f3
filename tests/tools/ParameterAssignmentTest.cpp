#include "tools/text/ParameterAssignment.h"

#include <gtest/gtest.h>

namespace larkvane::text {
namespace {

// The parser knows no plug-in: it reads names against whatever list it is given.
const std::vector<std::string> kNames = {"Compres", "Mid", "Sub", "Output"};

TEST(ParseAssignment, AcceptsNameEqualsValueWithinRange) {
    struct Case {
        const char* text;
        const char* name;
        float value;
    };
    // Names match whatever their case and spaces around either part are dropped, yet `name` keeps
    // the spelling typed: "compres" finds "Compres" and stays "compres".
    for (const Case c : {Case{"compres=0.2", "compres", 0.2f}, Case{" Output = 1 ", "Output", 1.0f},
                         Case{"mid=0", "mid", 0.0f}, Case{"sub=5e-1", "sub", 0.5f}}) {
        SCOPED_TRACE(c.text);
        Assignment a;
        std::string error;
        ASSERT_TRUE(parseAssignment(c.text, kNames, a, error)) << error;
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.index, findParameterName(kNames, c.name));
        EXPECT_EQ(a.value, c.value);
    }
}

TEST(ParseAssignment, RefusesWhatIsNotAValueFromZeroToOne) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case c :
         {Case{"compres", "NAME=VALUE"}, Case{"=0.5", "no parameter name"},
          Case{"compres=", "is not a number"}, Case{"compres=abc", "not a number"},
          Case{"compres=0.5x", "not a number"}, Case{"compres=nan", "not a number"},
          Case{"compres=inf", "not a number"}, Case{"compres=1e99", "not a number"},
          Case{"compres=-0.1", "from 0 to 1"}, Case{"compres=1.01", "Compres takes"},
          Case{"colour=0.5", "no parameter is called 'colour'; the parameters are Compres, Mid"},
          Case{"4=0.2", "'4=0.2': index out of range 0\u20133"},
          Case{"9999999999=0.2", "index out of range 0\u20133"}}) {
        SCOPED_TRACE(c.text);
        Assignment a;
        std::string error;
        EXPECT_FALSE(parseAssignment(c.text, kNames, a, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ParseAssignmentList, SplitsOnCommasAndTheEmptyTextIsTheDefaults) {
    std::vector<Assignment> list;
    std::string error;
    ASSERT_TRUE(parseAssignmentList("compres=0.2,output=0.5", kNames, list, error)) << error;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "output");
    EXPECT_EQ(list[1].value, 0.5f);
    // `list` still holds two entries here, so this also shows that a call replaces the earlier
    // contents.
    ASSERT_TRUE(parseAssignmentList("  ", kNames, list, error));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(parseAssignmentList("compres=0.2,,", kNames, list, error));
    EXPECT_FALSE(parseAssignmentList("compres=0.2,output", kNames, list, error));
    // In a longer list the error quotes the item at fault.
    EXPECT_NE(error.find("'output'"), std::string::npos) << error;
}

} // namespace
} // namespace larkvane::text
