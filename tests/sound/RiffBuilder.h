// Builds RIFF WAVE files chunk by chunk for tests, and copies bytes into buffers of exactly
// their size so that the address sanitizer catches any read past the end.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sound_test {

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& bytes, std::size_t at, std::uint16_t value);
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value);
void AppendU16(Bytes& bytes, std::uint16_t value);
void AppendU32(Bytes& bytes, std::uint32_t value);

struct Mp3FormatFields {
    std::uint16_t formatTag = 0x0055;
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 44100;
    std::uint16_t extraSize = 12;
    std::uint16_t mpegId = 1;
    std::uint16_t blockSize = 208;
    std::uint16_t framesPerBlock = 1;
};

// The 30-byte fmt chunk body of the note clips, with the given fields.
Bytes Mp3FormatBody(const Mp3FormatFields& fields = {});

class RiffBuilder {
public:
    // Appends a chunk, with the pad byte after an odd-sized body unless told otherwise.
    RiffBuilder& Chunk(const std::string& id, const Bytes& body, bool pad = true);
    // The whole file; the RIFF size field counts everything after it.
    Bytes Build() const;

private:
    Bytes chunks_;
};

// A clip laid out like the note clips: fmt, fact and data around the given MPEG frames.
Bytes MakeClip(const Bytes& mpeg, const Mp3FormatFields& fields = {});

// The MPEG frames of a clip file written by the fixture maker, and the sample count its fact
// chunk gives.
Bytes MpegDataOf(const Bytes& clip);
std::uint32_t FactSamplesOf(const Bytes& clip);

Bytes ReadFile(const std::string& path);

class ExactBuffer {
public:
    explicit ExactBuffer(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t> Span() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_;
};

} // namespace sound_test
