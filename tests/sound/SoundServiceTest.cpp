#include "services/sound/SoundService.h"
#include "RiffBuilder.h"
#include "services/sound/Mp3Decoder.h"
#include "services/sound/WaveClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <unistd.h>

using namespace sound_test;
using vcl::services::SoundService;

namespace {

// The service caches decoded clips by address: like module resources, these live forever.
const Bytes& Clip() {
    static const Bytes clip = ReadFile(SOUND_FIXTURE_CLIP);
    return clip;
}

// What the service plays of the fixture: its decoded content, after the codec's lead-in, at
// the 16 bits a clip is held at.
std::vector<float> ClipContent() {
    const auto clip = vcl::services::WaveClip::Parse(Clip()).value();
    auto samples = vcl::services::Mp3Decoder::Decode(clip.mpegData, 44100, 1).value();
    samples.erase(samples.begin(), samples.begin() + vcl::services::Mp3Decoder::kLeadInSamples);
    for (float& level : samples) {
        level = vcl::services::LevelOf(vcl::services::ToSample(level));
    }
    return samples;
}

std::vector<float> ReadFloats(const std::filesystem::path& path) {
    const Bytes bytes = ReadFile(path.string());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

void UseDiskDriver(const std::filesystem::path& output) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
}

// Plays until a call finds the output ready, as presses would; false when none does in time.
bool PlayWhenReady(SoundService& service, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!service.Play(Clip().data(), Clip().size())) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(SoundServiceTest, WithoutADeviceCallsReturnAtOnceAndTheFirstCallOnceOneAppearsSounds) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    auto& service = SoundService::Instance();
    service.WarmUp({Clip()});
    // Each call finds no device and asks for another try, off the calling thread; none waits
    // for the drivers' probing.
    for (int i = 0; i < 5; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_FALSE(service.Play(Clip().data(), Clip().size()));
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(500));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // A device appears: the next call cannot know yet, but its clip sounds once the device
    // is open, from its first sample of content.
    const auto output = std::filesystem::temp_directory_path() /
                        ("sound_service_test_" + std::to_string(getpid()) + ".raw");
    UseDiskDriver(output);
    service.Play(Clip().data(), Clip().size());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Once open, the device is kept even though the environment now names no driver.
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    EXPECT_TRUE(PlayWhenReady(service, std::chrono::seconds(10)));

    // The disk driver writes through a stdio buffer, so only a part well behind the play
    // position is read: the start of the first clip.
    const auto written = ReadFloats(output);
    std::filesystem::remove(output);
    const auto expected = ClipContent();
    const std::size_t compared = 8192;
    const auto sounding = [](float sample) { return sample != 0.0f; };
    const auto firstWritten = std::find_if(written.begin(), written.end(), sounding);
    const auto firstExpected = std::find_if(expected.begin(), expected.end(), sounding);
    const auto start = firstWritten - (firstExpected - expected.begin());
    ASSERT_GE(start, written.begin()) << "the clip began with a cut-off start";
    ASSERT_GE(written.end() - start, static_cast<std::ptrdiff_t>(compared)) << "nothing sounded";
    for (std::size_t i = 0; i < compared; ++i) {
        ASSERT_NEAR(start[static_cast<std::ptrdiff_t>(i)], expected[i], 1e-6f) << "sample " << i;
    }
}

TEST(SoundServiceTest, RefusesUnplayableDataWithTheDeviceOpen) {
    UseDiskDriver("/dev/null");
    auto& service = SoundService::Instance();
    ASSERT_TRUE(PlayWhenReady(service, std::chrono::seconds(10)));
    static const Bytes garbage(4096, 0x5A);
    static const Bytes halfClip(Clip().begin(), Clip().begin() + Clip().size() / 2);
    static const Bytes otherRate = MakeClip(MpegDataOf(Clip()), {.sampleRate = 22050});
    static const Bytes noAudio = MakeClip(Bytes(208 * 4, 0));
    EXPECT_FALSE(service.Play(nullptr, 0));
    EXPECT_FALSE(service.Play(garbage.data(), garbage.size()));
    EXPECT_FALSE(service.Play(halfClip.data(), halfClip.size()));
    EXPECT_FALSE(service.Play(otherRate.data(), otherRate.size()));
    EXPECT_FALSE(service.Play(noAudio.data(), noAudio.size()));
    EXPECT_TRUE(service.Play(Clip().data(), Clip().size()));
}

} // namespace
