/*
 * Writes RIFF files into byte vectors and reads the fixture clip back. Numbers go in low byte
 * first through the Put and Append functions, RiffBuilder collects chunks and Build puts the file
 * header before them. The two readers do not walk the chunks but look at fixed offsets, so they
 * accept one layout only and throw on another.
 */
#include "RiffBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace sound_test {

// Overwrites bytes that must already exist; at() throws otherwise. 0x1234 is stored as 34 12.
void PutU16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes.at(at) = static_cast<std::uint8_t>(value);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    PutU16(bytes, at, static_cast<std::uint16_t>(value));
    PutU16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void AppendU16(Bytes& bytes, std::uint16_t value) {
    bytes.resize(bytes.size() + 2);
    PutU16(bytes, bytes.size() - 2, value);
}

void AppendU32(Bytes& bytes, std::uint32_t value) {
    bytes.resize(bytes.size() + 4);
    PutU32(bytes, bytes.size() - 4, value);
}

Bytes Mp3FormatBody(const Mp3FormatFields& fields) {
    Bytes body;
    AppendU16(body, fields.formatTag);
    AppendU16(body, fields.channels);
    AppendU32(body, fields.sampleRate);
    AppendU32(body, 8000);
    AppendU16(body, 1);
    AppendU16(body, 0);
    // Written as given, so a test can declare a size other than the 12 bytes that follow. The
    // literal fields do not follow a changed sample rate either.
    AppendU16(body, fields.extraSize);
    AppendU16(body, fields.mpegId);
    AppendU32(body, 2);
    AppendU16(body, fields.blockSize);
    AppendU16(body, fields.framesPerBlock);
    AppendU16(body, 1393);
    return body;
}

RiffBuilder& RiffBuilder::Chunk(const std::string& id, const Bytes& body, bool pad) {
    // Checked before anything is appended, so a refused id leaves the builder as it was.
    if (id.size() != 4) {
        throw std::invalid_argument("chunk id must have four characters");
    }
    chunks_.insert(chunks_.end(), id.begin(), id.end());
    AppendU32(chunks_, static_cast<std::uint32_t>(body.size()));
    chunks_.insert(chunks_.end(), body.begin(), body.end());
    // The size field leaves the pad byte out: a 3-byte body is recorded as 3 but takes up 4.
    if (pad && body.size() % 2 == 1) {
        chunks_.push_back(0);
    }
    return *this;
}

Bytes RiffBuilder::Build() const {
    Bytes file = {'R', 'I', 'F', 'F'};
    // The 4 is for the WAVE tag: without chunks the field says 4 and the file has 12 bytes.
    AppendU32(file, static_cast<std::uint32_t>(4 + chunks_.size()));
    file.insert(file.end(), {'W', 'A', 'V', 'E'});
    file.insert(file.end(), chunks_.begin(), chunks_.end());
    return file;
}

Bytes MakeClip(const Bytes& mpeg, const Mp3FormatFields& fields) {
    Bytes fact;
    // Dividing first drops a partial frame: 832 bytes give 4 * 1152 = 4608 samples. The 208 is
    // fixed, whatever fields.blockSize says.
    AppendU32(fact, static_cast<std::uint32_t>(mpeg.size() / 208 * 1152));
    return RiffBuilder()
        .Chunk("fmt ", Mp3FormatBody(fields))
        .Chunk("fact", fact)
        .Chunk("data", mpeg)
        .Build();
}

Bytes MpegDataOf(const Bytes& clip) {
    // fmt (8 + 30) and fact (8 + 4) chunks precede data in the fixture layout.
    constexpr std::size_t kDataHeader = 62;
    // Clamping both ends turns a clip that is too short into a short or empty id, which the check
    // below refuses, instead of reading past its end.
    const std::string id(clip.begin() + std::min(clip.size(), kDataHeader),
                         clip.begin() + std::min(clip.size(), kDataHeader + 4));
    if (id != "data" || clip.size() < kDataHeader + 8) {
        throw std::runtime_error("fixture clip does not have the expected layout");
    }
    const std::size_t size = clip[kDataHeader + 4] | clip[kDataHeader + 5] << 8 |
                             clip[kDataHeader + 6] << 16 | clip[kDataHeader + 7] << 24;
    const auto begin = clip.begin() + kDataHeader + 8;
    // A size field larger than the rest of the file yields just the bytes present.
    return Bytes(begin, begin + std::min(size, clip.size() - kDataHeader - 8));
}

std::uint32_t FactSamplesOf(const Bytes& clip) {
    // The fact chunk follows the RIFF header (12) and fmt (8 + 30) in the fixture layout.
    constexpr std::size_t kFact = 50;
    // The length test must come first, since the string is built from bytes 50 to 53.
    if (clip.size() < kFact + 12 ||
        std::string(clip.begin() + kFact, clip.begin() + kFact + 4) != "fact") {
        throw std::runtime_error("fixture clip does not have the expected layout");
    }
    return clip[kFact + 8] | clip[kFact + 9] << 8 | clip[kFact + 10] << 16 |
           static_cast<std::uint32_t>(clip[kFact + 11]) << 24;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // Stream buffer iterators take each byte as it is, whitespace included; an empty file gives an
    // empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ExactBuffer::ExactBuffer(std::span<const std::uint8_t> bytes)
    : data_(std::make_unique<std::uint8_t[]>(bytes.size())), size_(bytes.size()) {
    // A vector could have spare capacity behind its last byte, where an overread might go
    // unnoticed; this array has none. Empty input copies nothing.
    std::copy(bytes.begin(), bytes.end(), data_.get());
}

} // namespace sound_test
