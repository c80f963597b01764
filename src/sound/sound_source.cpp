// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sound_source.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace sound {

namespace {

// Turns a WAVE held in memory into 16-bit samples on demand. OpenSound has ParseWave describe the
// file, then picks PcmSource, which converts samples straight from the data chunk, or Mp3Source,
// which lets mpg123 pull compressed bytes through a Cursor. Both know their frame count before the
// first Read, hand out no more than that and then return 0. Open must succeed before an Mp3Source
// is read, as it sets the layout and length that Read relies on.
class PcmSource : public platform::AudioSource {
public:
    // Only whole frames count: in 16-bit stereo a frame is 4 bytes, so 10 bytes of data make 2
    // frames and the last 2 bytes are dropped. ParseWave admits PCM only with 1 or 2 channels of 8
    // or 16 bits, so the divisor is at least 1.
    explicit PcmSource(const WaveInfo& info)
        : info_(info), frame_bytes_(static_cast<std::size_t>(info.channels * info.bits / 8)),
          frames_(static_cast<std::int64_t>(info.data.size() / frame_bytes_))
    { }

    int Rate() const override { return info_.rate; }
    int Channels() const override { return info_.channels; }
    std::int64_t Frames() const override { return frames_; }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        // With 100 frames asked and 30 left, n is 30; at the end it is 0 and nothing is written.
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(frames), frames_ - next_));
        const std::size_t samples = n * static_cast<std::size_t>(info_.channels);
        const std::uint8_t* in = info_.data.data() + static_cast<std::size_t>(next_) * frame_bytes_;
        if (info_.bits == 8) {
            for (std::size_t i = 0; i < samples; ++i) {
                out[i] = static_cast<std::int16_t>((in[i] - 128) * 256); // unsigned, midpoint 128
            }
        } else {
            for (std::size_t i = 0; i < samples; ++i) {
                // Put together low byte first, whatever the machine's byte order: FF 7F gives
                // 32767, 00 80 gives -32768.
                out[i] = static_cast<std::int16_t>(in[2 * i] | (in[2 * i + 1] << 8));
            }
        }
        next_ += static_cast<std::int64_t>(n);
        return n;
    }

private:
    WaveInfo info_;
    // Must stay declared before frames_, whose initializer divides by it; members are initialized
    // in declaration order.
    std::size_t frame_bytes_;
    std::int64_t frames_;
    std::int64_t next_ = 0;
};

// mpg123 reads the data chunk through these, a frame at a time.
struct Cursor {
    resources::Bytes bytes;
    std::size_t at = 0;
};

mpg123_ssize_t ReadCursor(void* handle, void* buffer, size_t size)
{
    auto* cursor = static_cast<Cursor*>(handle);
    // SeekCursor keeps the position within the size, so the subtraction cannot wrap. At the end n
    // is 0, which mpg123 takes as the end of the data.
    const std::size_t n = std::min(size, cursor->bytes.size() - cursor->at);
    std::memcpy(buffer, cursor->bytes.data() + cursor->at, n);
    cursor->at += n;
    return static_cast<mpg123_ssize_t>(n);
}

// SEEK_SET is the case that leaves base at 0. A target outside the data gives -1 and leaves the
// cursor where it was; the size itself is allowed, and the next read then yields nothing.
off_t SeekCursor(void* handle, off_t offset, int whence)
{
    auto* cursor = static_cast<Cursor*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<off_t>(cursor->at);
    } else if (whence == SEEK_END) {
        base = static_cast<off_t>(cursor->bytes.size());
    }
    const off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(cursor->bytes.size())) {
        return -1;
    }
    cursor->at = static_cast<std::size_t>(target);
    return target;
}

void InitMpg123()
{
    // Two threads opening their first sounds together still initialize the library once, and the
    // later one waits until that is done.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// Keeps two counts: skip_, the delay frames still to be thrown away, and next_, the frames already
// given to the caller. mpg123 holds the address of cursor_, so the object must not move after
// Open.
class Mp3Source : public platform::AudioSource {
public:
    ~Mp3Source() override
    {
        // Also cleans up after an Open that failed halfway, which is why its early returns free
        // nothing.
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }

    // False when no frame can be decoded from the data.
    bool Open(const WaveInfo& info)
    {
        InitMpg123();
        cursor_.bytes = info.data;
        handle_ = mpg123_new(nullptr, nullptr);
        if (!handle_) {
            return false;
        }
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // The delay is cut here, by the fact chunk, even when a coder left
        // a gapless tag of its own.
        mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
        // Set before opening, so that the stream can only come out as 16-bit samples, the width
        // Decode counts in.
        AllowOnly(0, MPG123_MONO | MPG123_STEREO);
        // The callbacks must be in place first, since opening the handle is what ties them to
        // cursor_.
        if (mpg123_replace_reader_handle(handle_, ReadCursor, SeekCursor, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle_, &cursor_) != MPG123_OK) {
            return false;
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
            (channels != 1 && channels != 2)) {
            return false;
        }
        // Keep this layout for the whole stream.
        AllowOnly(rate, channels == 1 ? MPG123_MONO : MPG123_STEREO);
        rate_ = static_cast<int>(rate);
        channels_ = channels;
        skip_ = Mp3CoderDelay;
        if (info.fact_frames) {
            // This count rules over what the stream really holds: Read stops there when more
            // frames follow and pads with silence when fewer come.
            frames_ = *info.fact_frames;
        } else {
            // Without a count, every decoded frame after the delay plays.
            if (mpg123_scan(handle_) != MPG123_OK) {
                return false;
            }
            // The scan makes the length exact rather than estimated. Ten MP3 frames of 1152
            // samples give 11520 - 1105 = 10415; a stream shorter than the delay gives 0.
            frames_ = std::max<std::int64_t>(mpg123_length(handle_) - Mp3CoderDelay, 0);
        }
        return true;
    }

    int Rate() const override { return rate_; }
    int Channels() const override { return channels_; }
    std::int64_t Frames() const override { return frames_; }

    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        frames = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(frames), frames_ - next_));
        // Done on the first Read, where the 1105 frames fit into one scratch buffer. Decode
        // returns fewer than asked only once ended_ is set, so the loop cannot hang.
        while (skip_ > 0 && !ended_) {
            std::int16_t scratch[1152 * 2];
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(skip_, 1152));
            const std::size_t got = Decode(scratch, n);
            skip_ -= static_cast<std::int64_t>(got);
        }
        std::size_t got = ended_ ? 0 : Decode(out, frames);
        // A stream that stops short is padded with silence to its length.
        std::fill(out + got * static_cast<std::size_t>(channels_), out + frames * static_cast<std::size_t>(channels_),
                  std::int16_t{0});
        // Padding counts as played: if 1000 frames are due and decoding ends after 400, the caller
        // gets 600 silent ones and a return value of 1000.
        next_ += static_cast<std::int64_t>(frames);
        return frames;
    }

private:
    // A rate of 0 admits every rate mpg123 knows. The list is emptied first because mpg123_format
    // only adds to it.
    void AllowOnly(long rate, int channels)
    {
        mpg123_format_none(handle_);
        if (rate != 0) {
            mpg123_format(handle_, rate, channels, MPG123_ENC_SIGNED_16);
            return;
        }
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        for (std::size_t i = 0; i < count; ++i) {
            mpg123_format(handle_, rates[i], channels, MPG123_ENC_SIGNED_16);
        }
    }

    std::size_t Decode(std::int16_t* out, std::size_t frames)
    {
        const std::size_t frame_bytes = sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
        std::size_t filled = 0;
        int idle = 0;
        while (filled < frames && !ended_) {
            std::size_t done = 0;
            const int result = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out) + filled * frame_bytes,
                                           (frames - filled) * frame_bytes, &done);
            filled += done / frame_bytes;
            // A new format is a notice, not a failure, and may come without samples, so reading
            // goes on.
            if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
                // Any data resets the count; the 17th empty answer in a row ends the stream.
                idle = done > 0 ? 0 : idle + 1;
                ended_ = idle > 16; // never spin on a stream that gives nothing
                continue;
            }
            ended_ = true; // the end, or data it cannot read past
        }
        return filled;
    }

    Cursor cursor_;
    mpg123_handle* handle_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t next_ = 0;
    std::int64_t skip_ = 0;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<platform::AudioSource> OpenSound(resources::Bytes file)
{
    const std::optional<WaveInfo> info = ParseWave(file);
    if (!info) {
        return nullptr;
    }
    if (info->codec == WaveCodec::Pcm) {
        return std::make_unique<PcmSource>(*info);
    }
    auto source = std::make_unique<Mp3Source>();
    // Dropping the source here lets its destructor free the mpg123 handle.
    if (!source->Open(*info)) {
        return nullptr;
    }
    return source;
}

} // namespace sound
