// ShellExecuteA over the desktop's opener, with a stand-in opener first on PATH that records
// its arguments and environment.
#include "vcl/MMSystem.h"
#include "vcl/Resources.h"
#include "vcl/ShellAPI.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The call's HINSTANCE result carries a number, not a usable handle: above 32 means success, and
// lower values are error codes such as SE_ERR_FNF. Converting it lets the tests compare it as an
// integer.
std::intptr_t Code(HINSTANCE result) {
    return reinterpret_cast<std::intptr_t>(result);
}

// A file that cannot be opened gives an empty string, which Opened() passes on when the record
// never appears. Binary mode leaves the NUL separators of an environment block as they are.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// NUL-separated NAME=value entries as a map.
std::map<std::string, std::string> Environment(const std::string& block) {
    std::map<std::string, std::string> variables;
    std::istringstream entries(block);
    for (std::string entry; std::getline(entries, entry, '\0');) {
        // Splitting at the first equals sign keeps later ones in the value: "A=b=c" becomes A with
        // "b=c". Entries with no sign, or with nothing before it, are dropped.
        if (const auto equals = entry.find('='); equals != std::string::npos && equals > 0) {
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
    }
    return variables;
}

class ShellExecute : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/tonella-opener.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        record = dir + "/opened";
        // The order matters: the environment is written first, the arguments go to a temporary
        // file, and the rename comes last. Once the record exists, both files are complete, so a
        // waiting test cannot read half of one.
        WriteOpener("#!/bin/sh\nenv -0 > \"" + record + ".env\"\n" +
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record + ".tmp\"\n" +
                    "mv \"" + record + ".tmp\" \"" + record + "\"\n");
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }

    // The temporary stream closes at the end of its statement, so the script is fully written
    // before its mode changes. chmod also sets the exact mode on a file left by an earlier call,
    // whatever the umask.
    void WriteOpener(const std::string& body, mode_t mode = 0700) {
        const std::string opener = dir + "/xdg-open";
        std::ofstream(opener) << body;
        chmod(opener.c_str(), mode);
    }

    // The opener's arguments, one per line; empty if it has not run within a few seconds.
    std::string Opened() const {
        // Polls up to 500 times, 10 ms apart, about five seconds in all, because the opener runs
        // as a separate process.
        for (int i = 0; i < 500 && access(record.c_str(), F_OK) != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadFile(record);
    }

    std::string dir, record, oldPath;
};

TEST_F(ShellExecute, OpensExactlyTheTargetAsTheOpenersOneArgument) {
    // A shell would split this at the space and semicolon, run the substitution and strip the
    // quotes.
    const char* target = "mailto:a b;$(touch x)'\"@example.org";
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL)), 32);
    EXPECT_EQ(Opened(), std::string(target) + "\n");
    EXPECT_NE(access((dir + "/x").c_str(), F_OK), 0) << "the target went through a shell";
}

TEST_F(ShellExecute, RefusesWhatItCannotOpen) {
    struct Case {
        const char* what;
        const char* verb;
        const char* file;
        const char* parameters;
        std::intptr_t code;
    };
    const Case cases[] = {
        {"another verb", "edit", "http://example.org", nullptr, SE_ERR_NOASSOC},
        {"no target", "open", nullptr, nullptr, SE_ERR_FNF},
        {"an empty target", "open", "", nullptr, SE_ERR_FNF},
        {"parameters", "open", "http://example.org", "--help", SE_ERR_FNF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.file, c.parameters, nullptr, 1)), c.code);
    }
    // An opener started by mistake needs time to leave its record before its absence means
    // anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NE(access(record.c_str(), F_OK), 0) << "the opener ran for a refused call";
}

TEST_F(ShellExecute, FailsWhenNoOpenerCanBeStarted) {
    struct Case {
        const char* what;
        std::string path;
        mode_t mode;
    };
    const Case cases[] = {
        {"nothing on the path", "/nonexistent", 0700},
        {"an opener that is not executable", dir, 0600},
        {"an opener that cannot be run", dir, 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's opener names an interpreter that does not exist: exec itself fails.
        WriteOpener("#!/nonexistent/interpreter\n", c.mode);
        // Replaces the whole path instead of prepending to it; otherwise an xdg-open installed on
        // the machine could be found and the call would succeed.
        setenv("PATH", c.path.c_str(), 1);
        EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "http://example.org", nullptr, nullptr, 1)),
                  SE_ERR_FNF);
    }
}

TEST_F(ShellExecute, TheOpenerGetsTheEnvironmentThisProcessStartedWithUnchanged) {
    // Sound has been played, so whatever the sound service does at start-up has been done.
    PlaySoundA("CLIP1", HInstance, SND_RESOURCE | SND_ASYNC);
    ASSERT_GT(Code(ShellExecuteA(nullptr, "open", "http://example.org", nullptr, nullptr, 1)), 32);
    ASSERT_FALSE(Opened().empty());
    // On Linux this block shows the environment as it was at program start; later setenv calls
    // normally do not appear in it. A variable changed in this process and passed on to the opener
    // therefore shows up as a difference.
    auto expected = Environment(ReadFile("/proc/self/environ"));
    // The one change is this test's own: the stand-in opener first on the path.
    expected["PATH"] = std::getenv("PATH");
    auto got = Environment(ReadFile(record + ".env"));
    // The shell running the stand-in adds its own few.
    for (const char* shellOwn : {"PWD", "SHLVL", "_", "OLDPWD"}) {
        // Removed from both sides, since the test process may itself have been started from a
        // shell that set them.
        got.erase(shellOwn);
        expected.erase(shellOwn);
    }
    EXPECT_EQ(got, expected);
}

} // namespace
