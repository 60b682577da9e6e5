/*
 * Drives a VoiceMixer block by block and compares its output with the levels LevelOf gives for
 * known clips. Numbered makes samples that reveal clip and position, Levels turns a stretch of
 * them into expected output, and Render fetches one block with the flag telling whether a clip
 * began in it. A Start is heard in the next Render, so the order of these calls decides which clip
 * is replaced and where.
 */
#include "services/sound/sdl/VoiceMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

using vcl::services::LevelOf;
using vcl::services::Sample;
using vcl::services::VoiceMixer;

namespace {

// Shorter than a block, so one block shows both the whole fade and the clean samples after it.
constexpr std::size_t kFade = 8;
constexpr std::size_t kBlock = 32;

// A clip whose every sample tells its index: 1000 * clipId + index.
std::vector<Sample> Numbered(int clipId, std::size_t length) {
    std::vector<Sample> clip(length);
    for (std::size_t i = 0; i < length; ++i) {
        clip[i] = static_cast<Sample>(1000 * clipId + static_cast<int>(i));
    }
    return clip;
}

// The levels a stretch of a clip plays at.
std::vector<float> Levels(std::span<const Sample> clip) {
    std::vector<float> levels;
    for (const Sample sample : clip) {
        levels.push_back(LevelOf(sample));
    }
    return levels;
}

std::vector<float> Render(VoiceMixer& mixer, bool* began = nullptr) {
    // No test expects the level -1, so a sample the mixer leaves unwritten stands out instead of
    // passing for silence.
    std::vector<float> block(kBlock, -1.0f);
    const bool started = mixer.Render(block);
    if (began != nullptr) {
        *began = started;
    }
    return block;
}

TEST(VoiceMixerTest, PlaysTheClipFromItsFirstSampleThenSilence) {
    VoiceMixer mixer(kFade);
    // 37 samples: one full block, then 5 more followed by 27 of silence.
    const auto clip = Numbered(1, kBlock + 5);
    EXPECT_EQ(Render(mixer), std::vector<float>(kBlock, 0.0f));
    mixer.Start(clip);
    bool began = false;
    const auto first = Render(mixer, &began);
    EXPECT_TRUE(began);
    EXPECT_EQ(first, Levels(std::span(clip).first(kBlock)));
    const auto second = Render(mixer, &began);
    EXPECT_FALSE(began);
    for (std::size_t i = 0; i < kBlock; ++i) {
        EXPECT_EQ(second[i], i < 5 ? LevelOf(clip[kBlock + i]) : 0.0f) << i;
    }
}

TEST(VoiceMixerTest, NewClipStartsAtOnceWhileTheOldOneFadesOut) {
    VoiceMixer mixer(kFade);
    const auto oldClip = Numbered(1, 10 * kBlock);
    const std::vector<Sample> newClip(10 * kBlock, 8192);
    mixer.Start(oldClip);
    Render(mixer);
    mixer.Start(newClip);
    bool began = false;
    const auto block = Render(mixer, &began);
    EXPECT_TRUE(began);
    float lastGain = 1.0f;
    for (std::size_t i = 0; i < kFade; ++i) {
        // Subtracting the new clip leaves the faded old one, by now 32 samples in. Its sample at i
        // = 0 is 1032, so the division below never meets zero.
        const float oldPart = block[i] - LevelOf(newClip[i]);
        const float gain = oldPart / LevelOf(oldClip[kBlock + i]);
        EXPECT_GT(gain, 0.0f) << i;
        EXPECT_LT(gain, lastGain) << i;
        lastGain = gain;
    }
    for (std::size_t i = kFade; i < kBlock; ++i) {
        EXPECT_EQ(block[i], LevelOf(newClip[i])) << "old clip still audible at " << i;
    }
}

TEST(VoiceMixerTest, FadeOfAFullScaleClipHasNoStep) {
    VoiceMixer mixer(kFade);
    const std::vector<Sample> loud(10 * kBlock, 32767);
    const std::vector<Sample> quiet(10 * kBlock, 0);
    mixer.Start(loud);
    auto output = Render(mixer);
    mixer.Start(quiet);
    const auto cut = Render(mixer);
    output.insert(output.end(), cut.begin(), cut.end());
    for (std::size_t i = 1; i < output.size(); ++i) {
        // Joining the blocks puts the cut itself, between samples 31 and 32, under the same limit
        // of 1/8 = 0.125.
        EXPECT_LE(std::abs(output[i] - output[i - 1]), 1.0f / kFade) << i;
    }
}

TEST(VoiceMixerTest, OnlyTheLastOfSeveralStartsBeforeABlockSounds) {
    VoiceMixer mixer(kFade);
    const auto first = Numbered(1, 4 * kBlock);
    const auto second = Numbered(2, 4 * kBlock);
    const auto third = Numbered(3, 4 * kBlock);
    mixer.Start(first);
    mixer.Start(second);
    mixer.Start(third);
    // Exact equality also rules out a fade from the replaced clips, since neither had sounded yet.
    EXPECT_EQ(Render(mixer), Levels(std::span(third).first(kBlock)));
}

TEST(VoiceMixerTest, RestartingTheSameClipBeginsItAgain) {
    VoiceMixer mixer(kFade);
    const std::vector<Sample> quietEnd = [] {
        auto clip = Numbered(1, 4 * kBlock);
        clip.back() = 0;
        return clip;
    }();
    mixer.Start(quietEnd);
    // Two blocks bring the voice to index 64, where samples start at 1064. They are positive, so
    // their fade lifts the sum above the restarted clip's own level.
    Render(mixer);
    Render(mixer);
    mixer.Start(quietEnd);
    const auto block = Render(mixer);
    // The old voice (at index 2 * kBlock) fades out on top of the restarted one.
    for (std::size_t i = 0; i < kFade; ++i) {
        EXPECT_GT(block[i], LevelOf(quietEnd[i])) << i;
    }
    for (std::size_t i = kFade; i < kBlock; ++i) {
        EXPECT_EQ(block[i], LevelOf(quietEnd[i])) << i;
    }
}

} // namespace
