// The null platform's clock, on which the timing rules of the other tests rest: ticks come in
// order of time, periods follow on from their ticks, a handler's changes to timers take effect
// at once, and starts can be made to fail.
#include "tests/null_backend/NullPlatform.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace vcl;
namespace platform = vcl::null;

namespace {

struct Tick {
    std::string timer;
    std::uint64_t at;
    bool operator==(const Tick&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tick& tick) {
    return out << tick.timer << "@" << tick.at;
}

} // namespace

class NullClock : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Reset();
        app = std::make_unique<TApplication>();
    }
    void TearDown() override {
        timers.clear();
        app.reset();
        platform::Reset();
    }

    // A timer that records its ticks; it starts at once when interval is not 0.
    TTimer& Add(const std::string& name, unsigned interval) {
        auto timer = std::make_unique<TTimer>(nullptr);
        timer->Name = name;
        timer->Enabled = false;
        timer->Interval = interval;
        TTimer* self = timer.get();
        timer->OnTimer = [this, self](TObject*) {
            ticks.push_back({self->Name, platform::Now()});
            if (auto it = onTick.find(self->Name); it != onTick.end()) {
                it->second();
            }
        };
        timer->Enabled = true;
        timers.push_back(std::move(timer));
        return *self;
    }

    std::unique_ptr<TApplication> app;
    std::vector<std::unique_ptr<TTimer>> timers;
    std::vector<Tick> ticks;
    std::map<std::string, std::function<void()>> onTick;
};

TEST_F(NullClock, TicksComeInOrderOfTimeAndTiesInOrderOfTheirPeriods) {
    Add("A", 300);
    Add("B", 200);
    platform::AdvanceTime(599);
    platform::AdvanceTime(1);
    // At 600 both are due: A's period began at 300, before B's at 400.
    const std::vector<Tick> expected = {{"B", 200}, {"A", 300}, {"B", 400}, {"A", 600}, {"B", 600}};
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(platform::Now(), 600u);
}

TEST_F(NullClock, AHandlersChangesToTimersTakeEffectAtOnce) {
    TTimer& a = Add("A", 100);
    TTimer& b = Add("B", 100);
    TTimer& c = Add("C", 250);
    // A's first tick stops B, due at the same moment, and restarts C with a fresh period.
    bool first = true;
    onTick["A"] = [&] {
        if (first) {
            first = false;
            b.Enabled = false;
            c.Interval = 150;
        }
    };
    platform::AdvanceTime(400);
    // At 400 C's period began first, at 250; A's at 300.
    const std::vector<Tick> expected = {{"A", 100}, {"A", 200}, {"C", 250},
                                        {"A", 300}, {"C", 400}, {"A", 400}};
    EXPECT_EQ(ticks, expected);
    EXPECT_FALSE(platform::TimerStateOf(b).running);
    EXPECT_EQ(platform::TimerStateOf(a).due, 500u);
    EXPECT_EQ(platform::TimerStateOf(c).due, 550u);
}

TEST_F(NullClock, TheNextStartsFailAsMadeTo) {
    platform::FailTimerStarts(2);
    for (const char* name : {"A", "B"}) {
        SCOPED_TRACE(name);
        try {
            Add(name, 100);
            ADD_FAILURE() << "the start went through";
        } catch (const EOutOfResources& e) {
            EXPECT_STREQ(e.what(), "Not enough timers available");
        }
    }
    TTimer& c = Add("C", 100);
    EXPECT_TRUE(platform::TimerStateOf(c).running);
    platform::AdvanceTime(100);
    EXPECT_EQ(ticks, (std::vector<Tick>{{"C", platform::Now()}}));
}

TEST_F(NullClock, RunEndsOnTerminateOrWhenNothingIsLeft) {
    std::vector<int> ran;
    platform::Post([&] { ran.push_back(1); });
    platform::Post([&] { ran.push_back(2); });
    Application->Run();
    EXPECT_EQ(platform::LastRunEnd(), platform::RunEnd::QueueEmpty);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    platform::Post([&] {
        EXPECT_TRUE(platform::Running());
        ran.push_back(3);
        Application->Terminate();
    });
    platform::Post([&] { ran.push_back(4); });
    Application->Run();
    EXPECT_EQ(platform::LastRunEnd(), platform::RunEnd::Terminated);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(platform::Running());
}
