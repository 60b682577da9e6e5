/*
 * Checks how a new clip replaces sound still queued: SpliceOver mixes the fading old samples into
 * the start of the new clip, goes on with the new clip alone and fills up with silence to the old
 * length. Some tests flatten the result through Spliced and compare sample by sample, others look
 * at the splice's head, body and silence directly. The last test covers the conversion between
 * samples and float levels that the expected values rest on.
 */
#include "services/sound/ClipSplice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using vcl::services::FadeOutGain;
using vcl::services::LevelOf;
using vcl::services::Sample;
using vcl::services::Splice;
using vcl::services::SpliceOver;
using vcl::services::ToSample;

namespace {

constexpr std::size_t kFade = 8;
constexpr Sample kFull = 32767;

std::vector<Sample> Constant(Sample value, std::size_t length) {
    return std::vector<Sample>(length, value);
}

// The splice of `next` over the whole of `queued`, as the samples the server ends up with.
std::vector<Sample> Spliced(const std::vector<Sample>& queued, const std::vector<Sample>& next) {
    // SpliceOver takes only the samples that fade, and the queue's full length as a number. With 3
    // samples queued the range ends at 3, not at kFade.
    const std::vector<Sample> fading(queued.begin(),
                                     queued.begin() + std::min(queued.size(), kFade));
    // Asking for ten samples beyond the longer input lets a splice that is too long show in the
    // size: 40 queued and 30 new must give 40, not 50.
    return vcl::services::SamplesOf(SpliceOver(fading, queued.size(), next, kFade), 0,
                                    std::max(queued.size(), next.size()) + 10);
}

TEST(ClipSpliceTest, TheNewClipPlaysWholeWithTheOldOneFadingUnderneath) {
    // Half scale leaves headroom: within the fade the new clip reaches 300 * 7 = 2100, and 16384 +
    // 2100 does not saturate, so subtracting the new clip gives back the old one's gain.
    const auto queued = Constant(16384, 40);
    std::vector<Sample> next(30);
    for (std::size_t i = 0; i < next.size(); ++i) {
        next[i] = static_cast<Sample>(300 * i);
    }
    const auto out = Spliced(queued, next);
    ASSERT_EQ(out.size(), 40u) << "as long as what it replaces";
    float lastGain = 1.0f;
    for (std::size_t i = 0; i < kFade; ++i) {
        const float gain = (LevelOf(out[i]) - LevelOf(next[i])) / LevelOf(queued[i]);
        EXPECT_GT(gain, 0.0f) << i;
        EXPECT_LT(gain, lastGain) << i;
        lastGain = gain;
    }
    for (std::size_t i = kFade; i < next.size(); ++i) {
        EXPECT_EQ(out[i], next[i]) << "old clip still audible at " << i;
    }
    for (std::size_t i = next.size(); i < out.size(); ++i) {
        EXPECT_EQ(out[i], 0) << "the old clip outlasts the new one at " << i;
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
        {"old clip a little longer than the new one", 25, 20, 25},
        {"new clip shorter than the fade", 40, 5, 40},
    };
    constexpr Sample kNext = 8192;
    for (const auto& c : cases) {
        const auto queued = Constant(kFull, c.queued);
        const auto next = Constant(kNext, c.next);
        const auto out = Spliced(queued, next);
        EXPECT_EQ(out.size(), c.expected) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float fromNext = i < c.next ? LevelOf(kNext) : 0.0f;
            // The gain runs over kFade even when less is queued: with 3 samples queued, index 2
            // still gets FadeOutGain(2, 8), and the old clip adds nothing from index 3 on.
            const float fromOld =
                i < std::min(c.queued, kFade) ? LevelOf(kFull) * FadeOutGain(i, kFade) : 0.0f;
            EXPECT_EQ(out[i], ToSample(fromNext + fromOld)) << c.name << " at " << i;
        }
    }
}

TEST(ClipSpliceTest, TheNewClipIsViewedNotCopied) {
    // A start is made many times a minute: past the short mixed head, a splice refers to the
    // clip itself, which lives as long as the program.
    const auto next = Constant(8192, 1000);
    const auto queued = Constant(kFull, 2000);
    const Splice splice = SpliceOver(Constant(kFull, kFade), queued.size(), next, kFade);
    EXPECT_EQ(splice.head.size(), kFade);
    EXPECT_EQ(splice.body.data(), next.data() + kFade);
    EXPECT_EQ(splice.body.size(), next.size() - kFade);
    EXPECT_EQ(splice.silence, queued.size() - next.size());
}

TEST(ClipSpliceTest, ASpliceOverASpliceFadesWhatIsQueuedFromTheCutOn) {
    // A cut into a splice takes its fade from wherever the cut falls: in the mixed head, in
    // the clip, or in the silence after it.
    std::vector<Sample> first(30);
    for (std::size_t i = 0; i < first.size(); ++i) {
        first[i] = static_cast<Sample>(10000 + 100 * i);
    }
    // Head 0 to 7, clip 8 to 29, silence 30 to 49: the cuts at 2, 12 and 45 fall into one each.
    // The cut at 45 leaves only 5 samples to fade, fewer than kFade.
    const Splice queued = SpliceOver(Constant(kFull, kFade), 50, first, kFade);
    for (const std::size_t from : {std::size_t{2}, std::size_t{12}, std::size_t{45}}) {
        const auto fading = vcl::services::SamplesOf(queued, from, kFade);
        for (std::size_t i = 0; i < fading.size(); ++i) {
            EXPECT_EQ(fading[i], queued[from + i]) << from;
        }
        // The ten zeros are a temporary and a splice's body views its clip, so afterwards only the
        // size and the first sample, which is in the mixed head, may be read.
        const Splice next = SpliceOver(fading, queued.size() - from, Constant(0, 10), kFade);
        EXPECT_EQ(next.size(), std::max<std::size_t>(queued.size() - from, 10)) << from;
        EXPECT_EQ(next[0], ToSample(LevelOf(queued[from]) * FadeOutGain(0, kFade))) << from;
    }
}

TEST(ClipSpliceTest, CuttingAFullScaleClipMakesNoStep) {
    // A click is a step larger than the fade's own: cutting a constant full-scale clip into
    // silence must ramp down in steps of at most 1 / fade (and a sample's rounding).
    const auto out = Spliced(Constant(kFull, 40), Constant(0, 20));
    // Starting from full scale counts the drop into the first mixed sample as a step too. The
    // limit is 32768 / 8 + 1 = 4097.
    int previous = kFull;
    for (const Sample sample : out) {
        EXPECT_LE(std::abs(sample - previous), 32768 / static_cast<int>(kFade) + 1);
        previous = sample;
    }
}

TEST(SampleTest, LevelsRoundToTheNearestSampleAndFullScaleHolds) {
    struct Case {
        float level;
        Sample expected;
    };
    // The scale is 32768, so 1.0 would give 32768, one more than a sample holds, and is capped at
    // 32767, while -1.0 fits exactly.
    const Case cases[] = {
        {0.0f, 0},         {0.5f, 16384},       {-0.5f, -16384},           {1.0f, 32767},
        {-1.0f, -32768},   {1.7f, 32767},       {-3.0f, -32768},           {0.4f / 32768, 0},
        {0.6f / 32768, 1}, {-0.6f / 32768, -1}, {12345.0f / 32768, 12345},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToSample(c.level), c.expected) << c.level;
    }
    for (const Sample sample : {Sample{-32768}, Sample{-1}, Sample{0}, Sample{1}, kFull}) {
        EXPECT_EQ(ToSample(LevelOf(sample)), sample) << "a sample's level turns back into it";
    }
}

} // namespace
