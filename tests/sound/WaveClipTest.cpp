/*
 * Checks WaveClip::Parse from three sides: a real clip whose fields are known, built layouts that
 * must be accepted, and damaged or shortened ones that must be refused. The inputs come from the
 * fixture file or from RiffBuilder and MakeClip, and are then patched at fixed byte offsets where
 * a case needs it. They all reach the parser through an ExactBuffer and ParseExact. The tables
 * carry a name for each case, which the failure message prints.
 */
#include "services/sound/WaveClip.h"
#include "RiffBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace sound_test;
using vcl::services::WaveClip;

namespace {

// The file is read on the first call and kept for the whole run, so callers may hold the reference
// but must copy the bytes before changing them.
const Bytes& FixtureClip() {
    static const Bytes clip = ReadFile(SOUND_FIXTURE_CLIP);
    return clip;
}

// 624 bytes of filler, not real MPEG frames. The accepted cases use it too, so Parse does not
// judge the audio content.
Bytes SomeFrames() {
    return Bytes(208 * 3, 0xAB);
}

Bytes FactBody(std::uint32_t samples) {
    Bytes body;
    AppendU32(body, samples);
    return body;
}

// The parsed clip's mpegData points into the buffer, so the buffer must outlive any use of those
// bytes.
std::optional<WaveClip> ParseExact(const ExactBuffer& buffer) {
    return WaveClip::Parse(buffer.Span());
}

TEST(WaveClipTest, ReadsTheClipLayout) {
    const ExactBuffer buffer(FixtureClip());
    const auto parsed = ParseExact(buffer);
    // An ASSERT rather than an EXPECT, because the test must stop here before an empty optional is
    // dereferenced.
    ASSERT_TRUE(parsed.has_value());
    const WaveClip& clip = *parsed;
    EXPECT_EQ(clip.format.channels, 1);
    EXPECT_EQ(clip.format.samplesPerSecond, 44100u);
    EXPECT_EQ(clip.format.averageBytesPerSecond, 8000u);
    EXPECT_EQ(clip.format.mpegId, 1);
    EXPECT_EQ(clip.format.flags, 2u);
    EXPECT_EQ(clip.format.blockSize, 208);
    EXPECT_EQ(clip.format.framesPerBlock, 1);
    EXPECT_EQ(clip.format.codecDelay, 1393);
    const Bytes mpeg = MpegDataOf(FixtureClip());
    // Comparing addresses, not contents, proves that the audio is a view into the input and not a
    // copy. It begins at byte 70, right after the headers.
    EXPECT_EQ(clip.mpegData.data(), buffer.Span().data() + 70);
    EXPECT_EQ(clip.mpegData.size(), mpeg.size());
}

// A layout Parse must accept; dataSize is the audio length expected back, without any pad byte.
struct AcceptedCase {
    const char* name;
    Bytes bytes;
    std::size_t dataSize;
};

TEST(WaveClipTest, AcceptsOtherValidLayouts) {
    const Bytes fmt = Mp3FormatBody();
    // The declared extra grows from 12 to 14 bytes and two bytes are appended to match, so the
    // record stays consistent at 32 bytes.
    Bytes longerFmt = Mp3FormatBody({.extraSize = 14});
    longerFmt.insert(longerFmt.end(), {0, 0});
    // An odd length makes the builder add a pad byte, yet the clip must report 415 bytes and not
    // 416.
    const Bytes oddFrames(415, 0xCD);
    const std::vector<AcceptedCase> cases = {
        {"without fact", RiffBuilder().Chunk("fmt ", fmt).Chunk("data", SomeFrames()).Build(), 624},
        {"odd LIST chunk padded before data",
         RiffBuilder()
             .Chunk("fmt ", fmt)
             .Chunk("LIST", Bytes(3, 'x'))
             .Chunk("data", SomeFrames())
             .Build(),
         624},
        {"unknown chunk after data",
         RiffBuilder().Chunk("fmt ", fmt).Chunk("data", SomeFrames()).Chunk("junk", {}).Build(),
         624},
        {"data before fmt", RiffBuilder().Chunk("data", SomeFrames()).Chunk("fmt ", fmt).Build(),
         624},
        {"fmt with a longer extra",
         RiffBuilder().Chunk("fmt ", longerFmt).Chunk("data", SomeFrames()).Build(), 624},
        {"stereo at 48 kHz",
         RiffBuilder()
             .Chunk("fmt ", Mp3FormatBody({.channels = 2, .sampleRate = 48000}))
             .Chunk("data", SomeFrames())
             .Build(),
         624},
        {"odd data chunk with its pad byte",
         RiffBuilder().Chunk("fmt ", fmt).Chunk("data", oddFrames).Build(), 415},
    };
    for (const auto& c : cases) {
        const ExactBuffer buffer(c.bytes);
        const auto clip = ParseExact(buffer);
        ASSERT_TRUE(clip.has_value()) << c.name;
        EXPECT_EQ(clip->mpegData.size(), c.dataSize) << c.name;
    }
}

struct RefusedCase {
    const char* name;
    Bytes bytes;
};

// Takes the bytes by value, so patching one case leaves the shared valid clip intact for the next.
Bytes Patched(Bytes bytes, const std::function<void(Bytes&)>& patch) {
    patch(bytes);
    return bytes;
}

// The patches rely on the layout of the valid clip: RIFF size at byte 4, form type at 8, fmt size
// at 16, data size at 66. The RIFF size counts what follows its own field, so for this 694-byte
// clip 686 is right, while 688 (size - 6) and 684 (size - 10) must be refused. A change to what
// MakeClip writes would move these offsets.
std::vector<RefusedCase> MalformedClips() {
    const Bytes valid = MakeClip(SomeFrames());
    const Bytes fmt = Mp3FormatBody();
    const Bytes frames = SomeFrames();
    auto withFormat = [&](const Mp3FormatFields& fields) { return MakeClip(frames, fields); };
    // Keeps the 18-byte base record and sets its extra size to 0, so the record agrees with itself
    // and only the absent MPEG fields can cause the refusal.
    Bytes fmtWithoutExtra(fmt.begin(), fmt.begin() + 18);
    PutU16(fmtWithoutExtra, 16, 0);
    Bytes extraTooLong = fmt;
    // Declares 20 extra bytes where 12 follow: 18 + 20 = 38, beyond the 30 bytes of the chunk.
    PutU16(extraTooLong, 16, 20);
    return {
        {"empty", {}},
        {"eleven bytes", Bytes(valid.begin(), valid.begin() + 11)},
        {"big-endian RIFX", Patched(valid, [](Bytes& b) { b[3] = 'X'; })},
        {"RIFF size larger than the buffer",
         Patched(valid, [](Bytes& b) { PutU32(b, 4, static_cast<std::uint32_t>(b.size() - 6)); })},
        {"RIFF size smaller than the buffer",
         Patched(valid, [](Bytes& b) { PutU32(b, 4, static_cast<std::uint32_t>(b.size() - 10)); })},
        {"RIFF size at its maximum", Patched(valid, [](Bytes& b) { PutU32(b, 4, 0xFFFFFFFF); })},
        {"form type not WAVE", Patched(valid, [](Bytes& b) { b[8] = 'A'; })},
        {"data chunk size past the end",
         Patched(valid, [](Bytes& b) { PutU32(b, 66, static_cast<std::uint32_t>(b.size())); })},
        {"fmt chunk size at its maximum",
         Patched(valid, [](Bytes& b) { PutU32(b, 16, 0xFFFFFFFF); })},
        {"odd chunk without its pad byte", RiffBuilder()
                                               .Chunk("LIST", Bytes(3, 'x'), false)
                                               .Chunk("fmt ", fmt)
                                               .Chunk("data", frames)
                                               .Build()},
        {"odd last chunk without its pad byte",
         RiffBuilder().Chunk("fmt ", fmt).Chunk("data", Bytes(415, 0), false).Build()},
        {"a partial chunk header after the last chunk",
         Patched(valid,
                 [](Bytes& b) {
                     // Four bytes make a chunk name without its size. The RIFF size is then
                     // rewritten to count them, so that the size check cannot refuse the clip
                     // before the chunk walk reaches the fragment.
                     b.insert(b.end(), {'j', 'u', 'n', 'k'});
                     PutU32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
                 })},
        {"PCM format tag", withFormat({.formatTag = 1})},
        {"MPEG Layer 1/2 format tag", withFormat({.formatTag = 0x0050})},
        {"zero channels", withFormat({.channels = 0})},
        {"three channels", withFormat({.channels = 3})},
        {"zero sample rate", withFormat({.sampleRate = 0})},
        {"sample rate that MPEG does not have", withFormat({.sampleRate = 44101})},
        {"fmt too short for a format record",
         RiffBuilder()
             .Chunk("fmt ", Bytes(fmt.begin(), fmt.begin() + 16))
             .Chunk("data", frames)
             .Build()},
        {"fmt without the MPEG extra",
         RiffBuilder().Chunk("fmt ", fmtWithoutExtra).Chunk("data", frames).Build()},
        {"extra size smaller than the MPEG record", withFormat({.extraSize = 10})},
        {"extra size beyond the fmt chunk",
         RiffBuilder().Chunk("fmt ", extraTooLong).Chunk("data", frames).Build()},
        {"unknown MPEG identifier", withFormat({.mpegId = 0})},
        {"zero block size", withFormat({.blockSize = 0})},
        {"zero frames per block", withFormat({.framesPerBlock = 0})},
        {"missing fmt", RiffBuilder().Chunk("data", frames).Build()},
        {"missing data", RiffBuilder().Chunk("fmt ", fmt).Chunk("fact", FactBody(1152)).Build()},
        {"no chunks at all", RiffBuilder().Build()},
        {"data chunk of 0 bytes", MakeClip({})},
        {"fact chunk too short",
         RiffBuilder().Chunk("fmt ", fmt).Chunk("fact", {0, 0}).Chunk("data", frames).Build()},
        {"two fmt chunks",
         RiffBuilder().Chunk("fmt ", fmt).Chunk("fmt ", fmt).Chunk("data", frames).Build()},
        {"two data chunks",
         RiffBuilder().Chunk("fmt ", fmt).Chunk("data", frames).Chunk("data", frames).Build()},
    };
}

// Only the refusal is checked, not its cause, so a new case should have a single fault; a second
// one could hide a check that no longer works.
TEST(WaveClipTest, RefusesMalformedClips) {
    for (const auto& c : MalformedClips()) {
        const ExactBuffer buffer(c.bytes);
        EXPECT_FALSE(ParseExact(buffer).has_value()) << c.name;
    }
}

// Every prefix of the headers, and a few cuts through the audio, must be refused, both as
// a plain truncation and with the RIFF size rewritten to match the shorter buffer (so the
// chunk walk itself has to notice).
TEST(WaveClipTest, RefusesEveryTruncation) {
    const Bytes& whole = FixtureClip();
    std::vector<std::size_t> lengths;
    // Lengths 0 to 79 cover every cut within the 70 header bytes and the first few into the audio.
    for (std::size_t length = 0; length < 80; ++length) {
        lengths.push_back(length);
    }
    lengths.insert(lengths.end(), {whole.size() / 2, whole.size() - 2, whole.size() - 1});
    for (const std::size_t length : lengths) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(ParseExact(ExactBuffer(cut)).has_value()) << "cut at " << length;
        // The size field fills bytes 4 to 7, so a shorter cut has no room for it. At length 8 the
        // rewritten size is 0.
        if (length >= 8) {
            PutU32(cut, 4, static_cast<std::uint32_t>(length - 8));
            EXPECT_FALSE(ParseExact(ExactBuffer(cut)).has_value())
                << "cut at " << length << " with RIFF size fixed";
        }
    }
}

} // namespace
