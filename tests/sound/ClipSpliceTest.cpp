#include "vcl/linux/sound/ClipSplice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vcl::services::SpliceOver;

namespace {

constexpr std::size_t kFade = 8;

std::vector<float> Constant(float value, std::size_t length) {
    return std::vector<float>(length, value);
}

TEST(ClipSpliceTest, TheNewClipPlaysWholeWithTheOldOneFadingUnderneath) {
    const auto queued = Constant(0.5f, 40);
    std::vector<float> next(30);
    for (std::size_t i = 0; i < next.size(); ++i) {
        next[i] = 0.01f * static_cast<float>(i);
    }
    const auto out = SpliceOver(queued, next, kFade);
    ASSERT_EQ(out.size(), 40u) << "as long as what it replaces";
    float lastGain = 1.0f;
    for (std::size_t i = 0; i < kFade; ++i) {
        const float gain = (out[i] - next[i]) / queued[i];
        EXPECT_GT(gain, 0.0f) << i;
        EXPECT_LT(gain, lastGain) << i;
        lastGain = gain;
    }
    for (std::size_t i = kFade; i < next.size(); ++i) {
        EXPECT_EQ(out[i], next[i]) << "old clip still audible at " << i;
    }
    for (std::size_t i = next.size(); i < out.size(); ++i) {
        EXPECT_EQ(out[i], 0.0f) << "the old clip outlasts the new one at " << i;
    }
}

TEST(ClipSpliceTest, LengthsAndShortQueues) {
    struct Case {
        const char* name;
        std::size_t queued;
        std::size_t next;
        std::size_t expected;
    };
    const Case cases[] = {
        {"nothing queued: the clip alone", 0, 20, 20},
        {"less than a fade queued", 3, 20, 20},
        {"old clip longer than the new one", 50, 20, 50},
        {"old clip shorter than the new one", 25, 20, 25},
    };
    for (const auto& c : cases) {
        const auto queued = Constant(1.0f, c.queued);
        const auto next = Constant(0.25f, c.next);
        const auto out = SpliceOver(queued, next, kFade);
        EXPECT_EQ(out.size(), c.expected) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float fromNext = i < c.next ? 0.25f : 0.0f;
            const float fromOld =
                i < std::min(c.queued, kFade) ? vcl::services::FadeOutGain(i, kFade) : 0.0f;
            EXPECT_FLOAT_EQ(out[i], fromNext + fromOld) << c.name << " at " << i;
        }
    }
}

TEST(ClipSpliceTest, CuttingAFullScaleClipMakesNoStep) {
    // A click is a step larger than the fade's own: cutting a constant full-scale clip into
    // silence must ramp down in steps of at most 1 / fade.
    const auto queued = Constant(1.0f, 40);
    const auto out = SpliceOver(queued, Constant(0.0f, 20), kFade);
    float previous = 1.0f;
    for (const float sample : out) {
        EXPECT_LE(std::abs(sample - previous), 1.0f / kFade);
        previous = sample;
    }
}

} // namespace
