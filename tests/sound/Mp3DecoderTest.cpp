/*
 * Runs the decoder on the fixture clip and on streams it must refuse, then checks how much of the
 * start counts as lead-in. The fixture is unpacked from its RIFF file by WaveClip or by
 * MpegDataOf, and Decode gets the bare frames with the declared rate and channel count.
 * LeadInLength is tried on made-up levels first and then on the decoded fixture.
 */
#include "services/sound/Mp3Decoder.h"
#include "RiffBuilder.h"
#include "services/sound/WaveClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace sound_test;
using vcl::services::Mp3Decoder;

namespace {

Bytes FixtureFrames() {
    return MpegDataOf(ReadFile(SOUND_FIXTURE_CLIP));
}

TEST(Mp3DecoderTest, DecodesEveryFrameFromTheFirstSample) {
    const Bytes clipBytes = ReadFile(SOUND_FIXTURE_CLIP);
    const auto clip = vcl::services::WaveClip::Parse(clipBytes);
    ASSERT_TRUE(clip.has_value());
    const auto samples = Mp3Decoder::Decode(clip->mpegData, 44100, 1);
    ASSERT_TRUE(samples.has_value());
    // No gapless trimming: each frame yields its 1152 samples, as many as the fact chunk says.
    EXPECT_EQ(samples->size(), FactSamplesOf(clipBytes));
    float peak = 0.0f;
    for (const float sample : *samples) {
        peak = std::max(peak, std::abs(sample));
    }
    // The lower bound rules out near-silent output and the upper one a wrong scale, such as 16-bit
    // values left undivided. Decoded levels may pass 1.0 slightly, hence 1.05.
    EXPECT_GT(peak, 0.5f);
    EXPECT_LT(peak, 1.05f);
}

struct RefusedStream {
    const char* name;
    Bytes mpeg;
    long sampleRate;
    int channels;
};

Bytes RandomBytes(std::size_t count) {
    std::mt19937 generator(20240611);
    // The distribution is over int because the standard does not allow it for byte types; the
    // fixed seed repeats the same bytes on each run.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    std::generate(bytes.begin(), bytes.end(),
                  [&] { return static_cast<std::uint8_t>(byte(generator)); });
    return bytes;
}

// Works on its own copy, so the caller's frames stay whole for the later cases. The range must lie
// within the bytes. With frames of about 208 bytes, 400 zeros wipe out at least one frame header
// wherever they begin.
Bytes WithBytesZeroed(Bytes bytes, std::size_t from, std::size_t count) {
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), count, 0);
    return bytes;
}

TEST(Mp3DecoderTest, RefusesWhatIsNotTheDeclaredLayerThreeAudio) {
    const Bytes frames = FixtureFrames();
    const std::vector<RefusedStream> cases = {
        {"no data", {}, 44100, 1},
        {"silence of zero bytes", Bytes(8192, 0), 44100, 1},
        {"random bytes", RandomBytes(16384), 44100, 1},
        {"part of one frame", Bytes(frames.begin(), frames.begin() + 100), 44100, 1},
        {"frames with a damaged one among them", WithBytesZeroed(frames, frames.size() / 2, 400),
         44100, 1},
        {"declared stereo", frames, 44100, 2},
        {"declared 22.05 kHz", frames, 22050, 1},
        {"declared 48 kHz", frames, 48000, 1},
        {"MPEG Layer II frames", ReadFile(SOUND_FIXTURE_LAYER2), 44100, 1},
    };
    for (const auto& c : cases) {
        const ExactBuffer buffer(c.mpeg);
        EXPECT_FALSE(Mp3Decoder::Decode(buffer.Span(), c.sampleRate, c.channels).has_value())
            << c.name;
    }
}

TEST(Mp3DecoderTest, LeadInIsSkippedUpToTheFirstAudibleSample) {
    constexpr std::size_t kLeadIn = Mp3Decoder::kLeadInSamples;
    // Near-silence before the content, as a Layer III decoder gives it (pre-echo of -50 dBFS).
    std::vector<float> clip(kLeadIn + 500, 0.003f);
    struct Case {
        const char* name;
        std::size_t loudAt; // first sample above the audible level, or none
        std::size_t length;
        std::size_t expected;
    };
    // The result is the smallest of the first loud index, kLeadIn and the clip's length: loud at
    // 700 gives 700, while 300 silent samples give 300.
    const Case cases[] = {
        {"content after the lead-in", kLeadIn + 10, clip.size(), kLeadIn},
        {"content right at the lead-in's end", kLeadIn, clip.size(), kLeadIn},
        {"content inside the lead-in is kept", 700, clip.size(), 700},
        {"content at the first sample", 0, clip.size(), 0},
        {"shorter than the lead-in, silent", clip.size(), 300, 300},
    };
    for (const auto& c : cases) {
        std::vector<float> samples(clip.begin(), clip.begin() + c.length);
        // A loudAt of clip.size() means no loud sample, as it lies beyond every length used here.
        if (c.loudAt < samples.size()) {
            // A negative level checks that loudness is judged by magnitude.
            samples[c.loudAt] = -0.5f;
        }
        EXPECT_EQ(Mp3Decoder::LeadInLength(samples), c.expected) << c.name;
    }
}

TEST(Mp3DecoderTest, TheFixtureClipsLeadInIsInaudible) {
    const Bytes clipBytes = ReadFile(SOUND_FIXTURE_CLIP);
    const auto clip = vcl::services::WaveClip::Parse(clipBytes);
    const auto samples = Mp3Decoder::Decode(clip.value().mpegData, 44100, 1).value();
    // The sound service's test drops exactly this many samples from the same clip, so its expected
    // content relies on this result.
    EXPECT_EQ(Mp3Decoder::LeadInLength(samples), Mp3Decoder::kLeadInSamples);
}

} // namespace
