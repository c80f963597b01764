// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio_qt_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "platform/audio_meter.h"
#include "platform/race_annotations.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FeedIntervalMs = 10;
// Asked of each sink; Qt's pulse sink takes a little less.
constexpr int SinkBufferMs = 100;
// How far back the level can look: well beyond what the device holds.
constexpr int HistoryMs = 1000;
// A device position that has not moved for this long, with samples waiting,
// has failed; the sound goes on on the clock.
constexpr int StallLimitMs = 2000;
constexpr std::size_t MaxChunkFrames = 4096;

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Voice {
    Voice(AudioStreamId stream, std::unique_ptr<AudioSource> s, float vol, std::function<void()> end)
        : id(stream), source(std::move(s)), volume(vol), ended(std::move(end)), rate(source->Rate()),
          channels(source->Channels()), total(source->Frames()), meter(rate, HistoryMs)
    { }

    const AudioStreamId id;
    std::unique_ptr<AudioSource> source;
    const float volume;
    std::function<void()> ended;
    const int rate;
    const int channels;
    const std::int64_t total;
    const Clock::time_point played = Clock::now();

    // The audio thread's own.
    QAudioSink* sink = nullptr;
    QIODevice* io = nullptr;
    std::vector<std::int16_t> pending; // decoded, scaled, not yet taken by the device
    std::size_t pending_at = 0;        // in samples
    std::int64_t decoded = 0;
    std::int64_t written = 0;
    bool on_clock = false;
    Clock::time_point clock_origin;
    std::int64_t clock_origin_frame = 0;
    std::int64_t last_frame = 0;
    Clock::time_point last_move = Clock::now();
    bool done = false;

    // Shared with the user-interface thread.
    mutable std::mutex lock;
    PeakMeter meter;
    std::int64_t position = 0;
    Clock::time_point position_time = Clock::now();
    bool advancing = false;
    std::int64_t reach = 0; // the position cannot pass it
    bool finished = false;
    bool on_device = false;
    double start_latency_ms = -1;

    std::size_t FrameBytes() const { return sizeof(std::int16_t) * static_cast<std::size_t>(channels); }
};

} // namespace

struct QtAudioOutput::Engine {
    QThread thread;
    QObject* worker = nullptr; // lives on the audio thread
    QTimer* timer = nullptr;   // created there
    QAudioDevice device;       // audio thread

    // Whether the sound server has a device, once the audio thread knows.
    mutable std::mutex device_lock;
    std::condition_variable device_known_changed;
    std::optional<bool> device_known;

    mutable std::mutex lock;
    std::map<AudioStreamId, std::shared_ptr<Voice>> voices;
    AudioStreamId next_id = 1;

    std::vector<std::shared_ptr<Voice>> active; // audio thread
    std::atomic<std::size_t> on_device{0};

    std::shared_ptr<Voice> Find(AudioStreamId id) const
    {
        std::lock_guard guard(lock);
        const auto found = voices.find(id);
        return found == voices.end() ? nullptr : found->second;
    }

    // Audio thread from here on.

    // Asking the sound server loads the multimedia backend and connects to
    // the server: done here, as the thread's first work, so the windows need
    // not wait for it; sounds played meanwhile start after it, in order.
    void FindDevice()
    {
        device = QMediaDevices::defaultAudioOutput();
        {
            std::lock_guard guard(device_lock);
            device_known = !device.isNull();
        }
        device_known_changed.notify_all();
    }

    void Start(const std::shared_ptr<Voice>& voice)
    {
        // Asked again for each sound: the user may have chosen another
        // default device meanwhile.
        device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull() && voice->total > 0) {
            QAudioFormat format;
            format.setSampleRate(voice->rate);
            format.setChannelCount(voice->channels);
            format.setSampleFormat(QAudioFormat::Int16);
            auto* sink = new QAudioSink(device, format);
            sink->setBufferSize(static_cast<qsizetype>(voice->rate) * SinkBufferMs / 1000 *
                                static_cast<qsizetype>(voice->FrameBytes()));
            voice->sink = sink;
            voice->io = sink->start();
            if (!voice->io || sink->error() != QAudio::NoError) {
                CloseSink(*voice);
            }
        }
        if (!voice->sink) {
            ToClock(*voice, 0);
        }
        active.push_back(voice);
        Update(*voice);
        if (!timer) {
            timer = new QTimer(worker);
            timer->setTimerType(Qt::PreciseTimer);
            timer->setInterval(FeedIntervalMs);
            QObject::connect(timer, &QTimer::timeout, worker, [this] { Tick(); });
        }
        if (!timer->isActive()) {
            timer->start();
        }
    }

    void Drop(const std::shared_ptr<Voice>& voice)
    {
        CloseSink(*voice);
        std::erase(active, voice);
        if (active.empty() && timer) {
            timer->stop();
        }
    }

    void Tick()
    {
        for (const auto& voice : active) {
            Update(*voice);
        }
    }

    static void CloseSink(Voice& voice)
    {
        if (voice.sink) {
            voice.sink->stop();
            // Qt's sink handles pending events while it is destroyed; it
            // must not run our handlers in the middle of one of them.
            voice.sink->deleteLater();
            voice.sink = nullptr;
            voice.io = nullptr;
        }
    }

    static void ToClock(Voice& voice, std::int64_t from_frame)
    {
        CloseSink(voice);
        voice.on_clock = true;
        voice.clock_origin = Clock::now();
        voice.clock_origin_frame = from_frame;
        voice.pending.clear();
        voice.pending_at = 0;
    }

    // Decodes `frames` more (silence past the source's end, so the sound
    // lasts its measured length) into the meter, and returns them.
    static void Decode(Voice& voice, std::size_t frames, std::vector<std::int16_t>& out)
    {
        const std::size_t samples = frames * static_cast<std::size_t>(voice.channels);
        out.resize(samples);
        const std::size_t got = voice.source->Read(out.data(), frames);
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(got * voice.channels), out.end(), std::int16_t{0});
        {
            std::lock_guard guard(voice.lock);
            voice.meter.Push(out.data(), frames, voice.channels);
        }
        voice.decoded += static_cast<std::int64_t>(frames);
    }

    // How many frames may be decoded now without the meter forgetting what
    // is still to be heard.
    static std::int64_t Room(const Voice& voice, std::int64_t heard)
    {
        const std::int64_t limit = heard + voice.meter.Capacity() - voice.meter.Window();
        return std::clamp<std::int64_t>(std::min(limit, voice.total) - voice.decoded, 0,
                                        static_cast<std::int64_t>(MaxChunkFrames));
    }

    void Feed(Voice& voice)
    {
        const std::size_t frame_bytes = voice.FrameBytes();
        qint64 free = voice.sink->bytesFree() / static_cast<qint64>(frame_bytes) * static_cast<qint64>(frame_bytes);
        bool wrote = false;
        while (free > 0) {
            if (voice.pending_at >= voice.pending.size()) {
                const std::int64_t room =
                    std::min<std::int64_t>(Room(voice, voice.last_frame), free / static_cast<qint64>(frame_bytes));
                if (room <= 0) {
                    break;
                }
                Decode(voice, static_cast<std::size_t>(room), voice.pending);
                ScaleSamples(voice.pending.data(), voice.pending.size(), voice.volume);
                voice.pending_at = 0;
            }
            const auto* data = reinterpret_cast<const char*>(voice.pending.data() + voice.pending_at);
            const qint64 left = static_cast<qint64>((voice.pending.size() - voice.pending_at) * sizeof(std::int16_t));
            const qint64 n = voice.io->write(data, std::min(left, free));
            if (n <= 0) {
                break;
            }
            voice.pending_at += static_cast<std::size_t>(n) / sizeof(std::int16_t);
            voice.written += n / static_cast<qint64>(frame_bytes);
            free -= n;
            wrote = true;
        }
        if (wrote && voice.start_latency_ms < 0) {
            std::lock_guard guard(voice.lock);
            voice.on_device = true;
            voice.start_latency_ms = MsBetween(voice.played, Clock::now());
            ++on_device;
        }
    }

    void Update(Voice& voice)
    {
        if (voice.done) {
            return;
        }
        const Clock::time_point now = Clock::now();
        std::int64_t frame = 0;
        if (!voice.on_clock) {
            const QAudio::Error error = voice.sink->error();
            if (error != QAudio::NoError && error != QAudio::UnderrunError) {
                ToClock(voice, voice.last_frame);
            }
        }
        if (!voice.on_clock) {
            Feed(voice);
            const double heard_us = static_cast<double>(voice.sink->processedUSecs());
            frame = std::min(std::llround(heard_us * voice.rate / 1e6), static_cast<long long>(voice.written));
            if (frame > voice.last_frame) {
                voice.last_move = now;
            } else if (voice.written > frame && MsBetween(voice.last_move, now) > StallLimitMs) {
                ToClock(voice, frame);
            }
        }
        if (voice.on_clock) {
            frame = voice.clock_origin_frame + FrameAt(MsBetween(voice.clock_origin, now), voice.rate);
            if (voice.start_latency_ms < 0) {
                std::lock_guard guard(voice.lock);
                voice.start_latency_ms = MsBetween(voice.played, now);
            }
            // Decoded a little ahead, so that a level asked between two
            // ticks finds its samples.
            std::vector<std::int16_t> scratch;
            const std::int64_t ahead = frame + 2 * std::int64_t{voice.rate} * FeedIntervalMs / 1000;
            while (voice.decoded < std::min(ahead, voice.total)) {
                const std::int64_t n = std::min(Room(voice, frame), ahead - voice.decoded);
                if (n <= 0) {
                    break;
                }
                Decode(voice, static_cast<std::size_t>(n), scratch);
            }
        }
        // The device's clock may run a few ms ahead of ours; a sound is
        // never over sooner than its length after it was played.
        const bool finished = frame >= voice.total &&
                              MsBetween(voice.played, now) >= static_cast<double>(voice.total) * 1000.0 / voice.rate;
        {
            std::lock_guard guard(voice.lock);
            voice.advancing = voice.on_clock || frame > voice.last_frame;
            voice.position = std::min(frame, voice.total);
            voice.position_time = now;
            voice.reach = voice.on_clock ? voice.total : voice.written;
            voice.finished = finished;
        }
        voice.last_frame = frame;
        if (finished) {
            voice.done = true;
            voice.ended(); // only posts
        }
    }
};

QtAudioOutput::QtAudioOutput() : engine_(std::make_shared<Engine>())
{
    Engine* engine = engine_.get();
    engine->thread.setObjectName(QStringLiteral("audio"));
    engine->worker = new QObject;
    engine->worker->moveToThread(&engine->thread);
    QMetaObject::invokeMethod(engine->worker, HandOff([engine] { engine->FindDevice(); }), Qt::QueuedConnection);
    engine->thread.start(QThread::TimeCriticalPriority);
}

QtAudioOutput::~QtAudioOutput()
{
    Engine* engine = engine_.get();
    // The audio thread's last work, waited for: what it leaves behind (the
    // worker, the timer, the voices) is freed here after it.
    const auto close = [engine] {
        for (const auto& voice : engine->active) {
            Engine::CloseSink(*voice);
        }
        engine->active.clear();
        if (engine->timer) {
            engine->timer->stop();
        }
        HandOffRelease(engine);
    };
    QMetaObject::invokeMethod(engine->worker, HandOff(close), Qt::BlockingQueuedConnection);
    HandOffAcquire(engine);
    engine_->thread.quit();
    engine_->thread.wait();
    delete engine_->worker; // and its timer; their thread has ended
}

AudioStreamId QtAudioOutput::Play(std::unique_ptr<AudioSource> source, float volume, std::function<void()> ended)
{
    std::shared_ptr<Voice> voice;
    {
        std::lock_guard guard(engine_->lock);
        const AudioStreamId id = engine_->next_id++;
        voice = std::make_shared<Voice>(id, std::move(source), volume, std::move(ended));
        engine_->voices.emplace(id, voice);
    }
    Engine* engine = engine_.get();
    QMetaObject::invokeMethod(engine->worker, HandOff([engine, voice] { engine->Start(voice); }), Qt::QueuedConnection);
    return voice->id;
}

std::optional<std::uint16_t> QtAudioOutput::Level(AudioStreamId stream)
{
    const std::shared_ptr<Voice> voice = engine_->Find(stream);
    if (!voice) {
        return std::nullopt;
    }
    std::lock_guard guard(voice->lock);
    if (voice->finished) {
        return std::nullopt;
    }
    // Between two readings of the device the position moves on with the
    // clock, as far as the samples handed over.
    std::int64_t position = voice->position;
    if (voice->advancing) {
        position += FrameAt(MsBetween(voice->position_time, Clock::now()), voice->rate);
        position = std::min(position, voice->reach);
    }
    return voice->meter.LevelBefore(position, voice->volume);
}

void QtAudioOutput::Release(AudioStreamId stream)
{
    std::shared_ptr<Voice> voice;
    {
        std::lock_guard guard(engine_->lock);
        const auto found = engine_->voices.find(stream);
        if (found == engine_->voices.end()) {
            return;
        }
        voice = std::move(found->second);
        engine_->voices.erase(found);
    }
    Engine* engine = engine_.get();
    QMetaObject::invokeMethod(engine->worker, HandOff([engine, voice] { engine->Drop(voice); }), Qt::QueuedConnection);
}

std::optional<QtAudioOutput::StreamInfo> QtAudioOutput::Info(AudioStreamId stream) const
{
    const std::shared_ptr<Voice> voice = engine_->Find(stream);
    if (!voice) {
        return std::nullopt;
    }
    std::lock_guard guard(voice->lock);
    return StreamInfo{voice->on_device, voice->start_latency_ms};
}

std::size_t QtAudioOutput::StreamsOnDevice() const
{
    return engine_->on_device.load();
}

bool QtAudioOutput::HasDevice() const
{
    std::unique_lock guard(engine_->device_lock);
    engine_->device_known_changed.wait(guard, [this] { return engine_->device_known.has_value(); });
    return *engine_->device_known;
}

std::unique_ptr<AudioOutput> OpenAudioOutput()
{
    return std::make_unique<QtAudioOutput>();
}

} // namespace platform
