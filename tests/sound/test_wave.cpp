// SPDX-License-Identifier: GPL-3.0-or-later
// Reading WAVE files in place and decoding them while they play.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/sound_source.h"
#include "sound/wave.h"
#include "sound_fixture.h"

using namespace sound_test;

namespace {

using ByteVec = std::vector<std::uint8_t>;

// Appends the low 16 bits with the low byte first, as RIFF stores numbers: 0x1234 becomes 34 12.
// Higher bits are dropped.
void Put16(ByteVec& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void Put32(ByteVec& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// `id` must have at least four characters; exactly four are copied. `declared` lets a test write a
// size that disagrees with the body, and its default of 0xFFFFFFFF means the true size, so that
// one value can't be declared.
ByteVec Chunk(const char* id, const ByteVec& body, std::uint32_t declared = 0xFFFFFFFF)
{
    ByteVec out(id, id + 4);
    Put32(out, declared == 0xFFFFFFFF ? static_cast<std::uint32_t>(body.size()) : declared);
    out.insert(out.end(), body.begin(), body.end());
    // RIFF chunks begin at even offsets, so an odd body gets a pad byte. The size field written
    // above doesn't count it.
    if (body.size() & 1) {
        out.push_back(0);
    }
    return out;
}

ByteVec Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits, std::size_t size = 16)
{
    ByteVec body;
    Put16(body, tag);
    Put16(body, channels);
    Put32(body, rate);
    Put32(body, rate * channels * bits / 8);
    Put16(body, channels * bits / 8);
    Put16(body, bits);
    // The fields above fill 16 bytes. A larger size appends zeros, and 14 cuts off the bits field,
    // which gives the "fmt too short" case.
    body.resize(size, 0);
    return body;
}

// The size field counts "WAVE" and the chunks but not the eight bytes before it. The chunks must
// already be padded, as Chunk leaves them.
ByteVec Riff(const std::vector<ByteVec>& chunks)
{
    ByteVec body{'W', 'A', 'V', 'E'};
    for (const ByteVec& c : chunks) {
        body.insert(body.end(), c.begin(), c.end());
    }
    ByteVec out{'R', 'I', 'F', 'F'};
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The tag 0xFFFE says that the real format stands in the subformat field at byte 24, whose first
// two bytes hold the ordinary tag. The 22 in cbSize is what follows the 18 bytes up to and
// including cbSize itself: 40 - 18.
ByteVec Extensible(unsigned subformat, unsigned channels, std::uint32_t rate, unsigned bits)
{
    ByteVec body = Fmt(0xFFFE, channels, rate, bits, 40);
    body[16] = 22; // cbSize
    body[24] = static_cast<std::uint8_t>(subformat);
    body[25] = static_cast<std::uint8_t>(subformat >> 8);
    return body;
}

const ByteVec Data6{1, 2, 3, 4, 5, 6};

TEST(ParseWave, AcceptsPcmAndMp3AndRefusesTheRest)
{
    struct Case {
        std::string what;
        ByteVec file;
        bool playable;
        // The defaults let refused files leave out these fields, which are compared only when
        // parsing succeeds.
        int channels = 0, rate = 0, bits = 0;
        std::size_t data_size = 0;
        std::size_t data_offset = 0;
    };
    // The data chunk declares 1000 bytes but only 6 follow, so the parser must limit the data to
    // what the file holds.
    ByteVec truncated = Riff({Chunk("fmt ", Fmt(1, 1, 8000, 8)), Chunk("data", Data6, 1000)});
    // The data offsets add up from the headers: 12 for RIFF and WAVE, 8 + 16 for the fmt chunk and
    // 8 for the data header make 44. A fmt of 18 bytes gives 46 and one of 40 gives 68. With data
    // first, it is 12 + 8 = 20.
    const std::vector<Case> cases = {
        {"8-bit mono", Riff({Chunk("fmt ", Fmt(1, 1, 11025, 8)), Chunk("data", Data6)}), true, 1, 11025, 8, 6, 44},
        {"16-bit stereo", Riff({Chunk("fmt ", Fmt(1, 2, 22050, 16)), Chunk("data", Data6)}), true, 2, 22050, 16, 6, 44},
        {"data before fmt, odd chunk between",
         Riff({Chunk("data", Data6), Chunk("LIST", {1, 2, 3}), Chunk("fmt ", Fmt(1, 1, 8000, 16))}), true, 1, 8000, 16,
         6, 20},
        {"data cut short by the end of the file", truncated, true, 1, 8000, 8, 6, 44},
        {"extensible PCM", Riff({Chunk("fmt ", Extensible(1, 2, 44100, 16)), Chunk("data", Data6)}), true, 2, 44100, 16,
         6, 68},
        {"fmt of 18 bytes", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 8, 18)), Chunk("data", Data6)}), true, 1, 8000, 8, 6,
         46},
        {"not RIFF", ByteVec{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false},
        {"too short", ByteVec{'R', 'I', 'F', 'F'}, false},
        {"no data", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 8))}), false},
        {"no fmt", Riff({Chunk("data", Data6)}), false},
        {"fmt too short", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 8, 14)), Chunk("data", Data6)}), false},
        {"24-bit", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 24)), Chunk("data", Data6)}), false},
        {"three channels", Riff({Chunk("fmt ", Fmt(1, 3, 8000, 16)), Chunk("data", Data6)}), false},
        {"rate 0", Riff({Chunk("fmt ", Fmt(1, 1, 0, 8)), Chunk("data", Data6)}), false},
        {"IEEE float", Riff({Chunk("fmt ", Fmt(3, 1, 8000, 32)), Chunk("data", Data6)}), false},
        {"extensible float", Riff({Chunk("fmt ", Extensible(3, 1, 8000, 32)), Chunk("data", Data6)}), false},
    };
    for (const Case& c : cases) {
        const auto info = sound::ParseWave(resources::Bytes(c.file));
        ASSERT_EQ(info.has_value(), c.playable) << c.what;
        if (info) {
            EXPECT_EQ(info->codec, sound::WaveCodec::Pcm) << c.what;
            EXPECT_EQ(info->channels, c.channels) << c.what;
            EXPECT_EQ(info->rate, c.rate) << c.what;
            EXPECT_EQ(info->bits, c.bits) << c.what;
            EXPECT_EQ(info->data.size(), c.data_size) << c.what;
            // Comparing addresses shows that the data is a view into the file and not a copy, so
            // the file's bytes must outlive the result.
            EXPECT_EQ(info->data.data(), c.file.data() + c.data_offset) << c.what << ": read in place";
        }
    }
}

TEST(ParseWave, Mp3KeepsItsFactCount)
{
    const auto info = sound::ParseWave(Fixture("BURST_MP3"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->codec, sound::WaveCodec::MpegLayer3);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->rate, 11025);
    EXPECT_EQ(info->fact_frames, 6615u);
}

// Reads `chunk` frames at a time until a read comes back short, which marks the end. Read counts
// frames, so the samples are frames times channels. When the length is a multiple of `chunk`, one
// more read returning 0 ends the loop. `chunk` must not be 0, or no read could ever be short.
std::vector<std::int16_t> ReadAll(platform::AudioSource& source, std::size_t chunk)
{
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> buffer(chunk * static_cast<std::size_t>(source.Channels()));
    for (;;) {
        const std::size_t got = source.Read(buffer.data(), chunk);
        all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got * source.Channels()));
        if (got < chunk) {
            return all;
        }
    }
}

TEST(OpenSound, DecodesPcmSamplesToSigned16Bits)
{
    // Five bytes make two stereo frames of 8 bits, and the fifth is ignored. 8-bit samples are
    // unsigned around 128 and are scaled by 256: 255 becomes 127 * 256 = 32512, and 127 becomes
    // -256. The 16-bit samples are little-endian, so FE FF is -2.
    ByteVec eight = Riff({Chunk("fmt ", Fmt(1, 2, 8000, 8)), Chunk("data", {0, 128, 255, 127, 1})});
    ByteVec sixteen =
        Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", {0x00, 0x80, 0xFF, 0x7F, 0xFE, 0xFF, 0x34})});
    struct Case {
        const char* what;
        // A reference, so both files must stay alive while the cases are used.
        const ByteVec& file;
        std::int64_t frames;
        std::vector<std::int16_t> samples;
    };
    for (const Case& c : {Case{"8-bit stereo, a stray byte", eight, 2, {-32768, 0, 32512, -256}},
                          Case{"16-bit mono, a stray byte", sixteen, 3, {-32768, 32767, -2}}}) {
        auto source = sound::OpenSound(resources::Bytes(c.file));
        ASSERT_TRUE(source) << c.what;
        EXPECT_EQ(source->Frames(), c.frames) << c.what;
        EXPECT_EQ(ReadAll(*source, 1), c.samples) << c.what;
    }
}

// The fixture's tone starts at frame 2205 (its first sample over 2000 is
// 2206); an MP3 coder puts 1105 frames in front, which must be gone.
TEST(OpenSound, Mp3IsCutToTheFactCountAfterTheCodersDelay)
{
    auto source = sound::OpenSound(Fixture("BURST_MP3"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Rate(), 11025);
    EXPECT_EQ(source->Channels(), 1);
    EXPECT_EQ(source->Frames(), 6615);
    // 333 doesn't divide 6615, so the last read is a partial one of 288 frames.
    const std::vector<std::int16_t> samples = ReadAll(*source, 333);
    ASSERT_EQ(samples.size(), 6615u);
    // These starting values lie far from the expected ones, so a decoding with no loud sample at
    // all fails both checks below.
    std::size_t first_loud = samples.size();
    std::size_t last_loud = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 2000) {
            first_loud = std::min(first_loud, i);
            last_loud = i;
        }
    }
    // The tone lasts 200 ms, or 2205 frames at 11025 Hz, so it fills frames 2205 to 4409. The
    // tolerance of 8 is far smaller than the coder's delay, so a delay left in place would fail
    // here.
    EXPECT_NEAR(static_cast<double>(first_loud), 2206, 8);
    EXPECT_NEAR(static_cast<double>(last_loud), 4409, 8);

    // Read in other pieces, the samples are the same.
    auto again = sound::OpenSound(Fixture("BURST_MP3"));
    EXPECT_EQ(ReadAll(*again, 4096), samples);
}

TEST(OpenSound, Mp3WithoutFactPlaysEveryFrameAfterTheDelay)
{
    // The fixture rebuilt without its fact chunk: 14 frames of 576.
    const auto info = sound::ParseWave(Fixture("BURST_MP3"));
    ASSERT_TRUE(info);
    // The fmt body begins at byte 20, after the 12-byte file header and the 8-byte chunk header,
    // and is 30 bytes long. This relies on fmt being the fixture's first chunk and on both Fixture
    // calls giving iterators into the same storage.
    ByteVec fmt(Fixture("BURST_MP3").begin() + 20, Fixture("BURST_MP3").begin() + 20 + 30);
    ByteVec file = Riff({Chunk("fmt ", fmt), Chunk("data", ByteVec(info->data.begin(), info->data.end()))});
    auto source = sound::OpenSound(resources::Bytes(file));
    ASSERT_TRUE(source);
    // Without a fact count only the front is cut: 14 * 576 = 8064 frames less the delay, with
    // whatever the coder added at the end left in.
    EXPECT_EQ(source->Frames(), 14 * 576 - sound::Mp3CoderDelay);
    EXPECT_EQ(ReadAll(*source, 1000).size(), static_cast<std::size_t>(source->Frames()));
}

TEST(OpenSound, RefusesWhatCannotBeDecoded)
{
    // OpenSound refuses by returning an empty result. EffectsTest plays these same resources and
    // expects them to start and end at once.
    for (const char* name : {"NOT_RIFF", "FLOAT32", "NO_DATA", "MP3_GARBAGE"}) {
        EXPECT_FALSE(sound::OpenSound(Fixture(name))) << name;
    }
}

} // namespace
