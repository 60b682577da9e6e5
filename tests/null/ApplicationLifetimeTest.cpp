// What only the null platform shows of the application (the rules both backends check are in
// tests/rules/ApplicationLifetime.cpp): the end of Run before any event queued behind the one
// that ended it, the title from this binary's name, and the icon as the platform was handed it.
#include "NullProgramFixture.h"

#include <cstdint>
#include <fstream>
#include <functional>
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

// Qt's loop still delivers the events posted in the batch that ended it; the null loop, like
// the platform's, stops at once.
TEST_F(ApplicationToPlatform, NoEventQueuedBehindTheEndIsHandled) {
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"exit command", [] { EXPECT_TRUE(platform::Choose(*Form1->N4)); }},
        {"close request", [] { platform::RequestClose(*Form1); }},
        {"close request with About open",
         [] {
             EXPECT_TRUE(platform::Choose(*Form1->N3));
             platform::RequestClose(*Form1);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        bool later = false;
        platform::Post(way.close);
        platform::Post([&later] { later = true; });
        Application->Run();
        EXPECT_EQ(platform::LastRunEnd(), platform::RunEnd::Terminated);
        EXPECT_FALSE(later) << "an event after the end was still handled";
        TearDown();
        SetUp();
    }
}
