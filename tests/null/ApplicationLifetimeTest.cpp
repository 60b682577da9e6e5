// What the application gives the null platform, read back from the device (the rules both
// backends check are in tests/rules/ApplicationLifetime.cpp): its title, from this binary's
// name, and its icon, as the platform was handed it.
#include "NullProgramFixture.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

using namespace vcl;

class ApplicationToPlatform : public NullProgram {};

TEST_F(ApplicationToPlatform, TheTitleFollowsTheExecutableName) {
    // The first letter as it is, the rest in lower case.
    EXPECT_EQ(Application->Title(), "null_backend_rule_tests");
    EXPECT_EQ(platform::Title(), Application->Title());
}

TEST_F(ApplicationToPlatform, TheApplicationGivesThePlatformTheModulesIcon) {
    // The icon file as the resource list builds it, beside the module's own copy.
    std::ifstream built(ICON_FILE, std::ios::binary);
    ASSERT_TRUE(built) << ICON_FILE;
    const std::vector<std::uint8_t> expected((std::istreambuf_iterator<char>(built)),
                                             std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(platform::ApplicationIcon(), expected);
}
