#include "vcl/qt/sound/SoundService.h"
#include "RiffBuilder.h"
#include "vcl/qt/sound/AudioOutput.h"
#include "vcl/qt/sound/Mp3Decoder.h"
#include "vcl/qt/sound/WaveClip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <unistd.h>

using namespace sound_test;
using vcl::qt::SoundService;

namespace {

// The service caches decoded clips by address: like module resources, these live forever.
const Bytes& Clip() {
    static const Bytes clip = ReadFile(SOUND_FIXTURE_CLIP);
    return clip;
}

std::vector<float> DecodedClip() {
    const auto clip = vcl::qt::WaveClip::Parse(Clip());
    return vcl::qt::Mp3Decoder::Decode(clip.MpegData(), 44100, 1).value();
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

TEST(SoundServiceTest, WithoutADeviceFailsFastAndPlaysOnceOneAppears) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    auto& service = SoundService::Instance();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(service.Prepare());
    EXPECT_FALSE(service.Play(Clip().data(), Clip().size()));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));

    const auto output = std::filesystem::temp_directory_path() /
                        ("sound_service_test_" + std::to_string(getpid()) + ".raw");
    UseDiskDriver(output);
    // After a failure the drivers are probed again only once the retry interval is over.
    EXPECT_FALSE(service.Play(Clip().data(), Clip().size()));
    std::this_thread::sleep_for(vcl::qt::AudioOutput::kRetryInterval);
    EXPECT_TRUE(service.Play(Clip().data(), Clip().size()));
    // Once open, the device is kept even though the environment now names no driver.
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(service.Play(Clip().data(), Clip().size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // The clip starts with the first block written, or the second when the device wrote a
    // block of silence while starting. The disk driver writes through a stdio buffer, so only
    // a part well behind the play position is read.
    const auto written = ReadFloats(output);
    std::filesystem::remove(output);
    const auto expected = DecodedClip();
    const std::size_t compared = 8192;
    const std::size_t period = vcl::qt::AudioOutput::kPeriodFrames;
    ASSERT_GE(written.size(), compared + period);
    const auto clipStartsAt = [&](std::size_t start) {
        for (std::size_t i = 0; i < start; ++i) {
            if (written[i] != 0.0f) {
                return false;
            }
        }
        for (std::size_t i = 0; i < compared; ++i) {
            if (std::abs(written[start + i] - expected[i]) > 1e-6f) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(clipStartsAt(0) || clipStartsAt(period));
}

TEST(SoundServiceTest, RefusesUnplayableDataWithTheDeviceOpen) {
    UseDiskDriver("/dev/null");
    auto& service = SoundService::Instance();
    ASSERT_TRUE(service.Prepare());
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

TEST(SoundServiceTest, PreloadDecodesWithoutADevice) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    auto& service = SoundService::Instance();
    static const Bytes garbage(4096, 0x5A);
    EXPECT_TRUE(service.Preload(Clip().data(), Clip().size()));
    EXPECT_FALSE(service.Preload(garbage.data(), garbage.size()));
    EXPECT_FALSE(service.Preload(nullptr, 0));
    EXPECT_FALSE(service.Play(Clip().data(), Clip().size())) << "no device to play on";
}

} // namespace
