// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/pulse_audio_output.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include "platform/audio_meter.h"
#include "platform/race_annotations.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Asked of each stream: what the server holds ahead of the play position
// in all, and how much of it must have been played before the server asks
// for more. The audio thread wakes to feed a stream only when it asks:
// about every RequestMs. The sink's own share, which is how soon a new
// sound is heard, is half of what the first leaves after twice the second:
// 30 ms, as with the server's own choice of 20 ms in 100.
constexpr int StreamBufferMs = 150;
constexpr int RequestMs = 45;
// How far back the level can look: well beyond what the server holds.
constexpr int HistoryMs = 1000;
// A connection, a stream or a play position that the server leaves waiting
// this long, with samples to play, has failed; the sound goes on on the
// clock.
constexpr int StallLimitMs = 2000;
// While the server is away and sounds play on the clock, it is looked for
// again this often (and at each new sound).
constexpr int ReconnectIntervalMs = 1000;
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

    // The audio thread's own. Until it has a stream or is on the clock, the
    // voice waits for the connection to the server.
    PulseAudioOutput::Engine* engine = nullptr; // feeds the stream when the server asks
    pa_stream* stream = nullptr;
    bool triggered = false;            // the server was told to play what it holds
    bool ran_out = false;              // the server has played all it was given
    std::vector<std::int16_t> pending; // decoded, scaled, not yet taken by the server
    std::size_t pending_at = 0;        // in samples
    std::int64_t decoded = 0;
    std::int64_t written = 0;
    bool on_clock = false;
    Clock::time_point clock_origin;
    std::int64_t clock_origin_frame = 0;
    std::int64_t last_frame = 0;
    Clock::time_point last_move = played;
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

// What the user-interface thread asks of the audio thread, in order.
struct Command {
    enum Kind { Start, Drop } kind;
    std::shared_ptr<Voice> voice;
};

} // namespace

struct PulseAudioOutput::Engine {
    // Made before the audio thread starts, run by it alone, freed after it
    // has ended. The other threads wake it up through `wake`, which it
    // watches with the server's connection (the main loop's own wake-up
    // is forgotten when the loop prepares to sleep).
    pa_mainloop* mainloop = pa_mainloop_new();
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::unique_ptr<QThread> thread;

    // Whether the sound server has a device, once the audio thread knows.
    mutable std::mutex device_lock;
    std::condition_variable device_known_changed;
    std::optional<bool> device_known;

    mutable std::mutex lock;
    std::map<AudioStreamId, std::shared_ptr<Voice>> voices;
    AudioStreamId next_id = 1;
    std::vector<Command> commands;
    bool quitting = false;

    std::atomic<std::size_t> on_device{0};

    // The audio thread's own.
    pa_context* context = nullptr; // connected, or on its way
    Clock::time_point connect_started;
    bool first_connection = true;
    bool device_asked = false;
    std::vector<std::shared_ptr<Voice>> active;
    std::optional<Clock::time_point> next_due; // the earliest noted since the last Service

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Any thread.
    void WakeUp() const;
    std::shared_ptr<Voice> Find(AudioStreamId id) const;
    void Ask(Command command);
    void Quit();

    // Audio thread from here on.
    void Run();
    // Sleeps until the server or the other threads have something, and no
    // longer than until the next thing due on the clock: a sound's end, its
    // level's samples, a stall, a connection that may take no longer, the
    // next look for a lost server.
    int SleepUs() const;
    // Notes a time at which Service has something to do.
    void Due(Clock::time_point when);
    void ReportDevice(bool present);

    // The connection. One for the program, named as the program in the
    // desktop's sound mixer; the streams carry its properties. PulseAudio's
    // client library lays the user's PULSE_PROP_OVERRIDE over them.
    void Connect();
    // Every stream goes on the clock; the connection is let go.
    void Disconnect();
    bool Connected() const;
    void UpdateConnection(Clock::time_point now);
    void AskForDevice();

    // The voices: started and dropped as the other threads ask, fed as
    // their streams ask, followed at each turn of the loop.
    void Start(std::shared_ptr<Voice> voice);
    void Drop(const std::shared_ptr<Voice>& voice);
    // Streams follow the default sink: when the user picks another, the
    // server moves them there.
    void OpenStream(Voice& voice);
    static void CloseStream(Voice& voice);
    static void ToClock(Voice& voice, std::int64_t from_frame);
    // Decodes `frames` more (silence past the source's end, so the sound
    // lasts its measured length) into the meter, and returns them.
    static void Decode(Voice& voice, std::size_t frames, std::vector<std::int16_t>& out);
    // How many frames may be decoded now without the meter forgetting what
    // is still to be heard.
    static std::int64_t Room(const Voice& voice, std::int64_t heard);
    // Hands the server what it has asked for.
    void Feed(Voice& voice);
    // The frame the server has played, as far as the samples handed over.
    static std::int64_t PlayedFrame(const Voice& voice);
    // When a voice on the clock reaches `frame`.
    static Clock::time_point TimeOfFrame(const Voice& voice, std::int64_t frame);
    void Service();
    void Update(Voice& voice, Clock::time_point now);
};

PulseAudioOutput::Engine::Engine()
{
    static constexpr auto woken = [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void*) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(fd, &count, sizeof count);
    };
    pa_mainloop_api* api = pa_mainloop_get_api(mainloop);
    api->io_new(api, wake, PA_IO_EVENT_INPUT, woken, nullptr);
}

PulseAudioOutput::Engine::~Engine()
{
    pa_mainloop_free(mainloop);
    ::close(wake);
}

void PulseAudioOutput::Engine::WakeUp() const
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = ::write(wake, &one, sizeof one);
}

std::shared_ptr<Voice> PulseAudioOutput::Engine::Find(AudioStreamId id) const
{
    std::lock_guard guard(lock);
    const auto found = voices.find(id);
    return found == voices.end() ? nullptr : found->second;
}

void PulseAudioOutput::Engine::Ask(Command command)
{
    {
        std::lock_guard guard(lock);
        commands.push_back(std::move(command));
    }
    WakeUp();
}

void PulseAudioOutput::Engine::Quit()
{
    {
        std::lock_guard guard(lock);
        quitting = true;
    }
    WakeUp();
}

void PulseAudioOutput::Engine::Run()
{
    // Connecting loads the client library's settings and asks the
    // server: done here, as the thread's first work, so the windows need
    // not wait for it; sounds played meanwhile start after it, in order.
    Connect();
    std::vector<Command> asked;
    for (;;) {
        {
            std::lock_guard guard(lock);
            if (quitting) {
                break;
            }
            asked.swap(commands);
        }
        for (Command& command : asked) {
            if (command.kind == Command::Start) {
                Start(std::move(command.voice));
            } else {
                Drop(command.voice);
            }
        }
        asked.clear();
        Service();
        if (pa_mainloop_prepare(mainloop, SleepUs()) < 0 || pa_mainloop_poll(mainloop) < 0 ||
            pa_mainloop_dispatch(mainloop) < 0) {
            break;
        }
    }
    for (const auto& voice : active) {
        CloseStream(*voice);
    }
    active.clear();
    Disconnect();
    // The thread's end, which QThread::wait() reports to the destructor.
    HandOffRelease(this);
}

int PulseAudioOutput::Engine::SleepUs() const
{
    std::optional<Clock::time_point> wake = next_due;
    const auto earliest = [&wake](Clock::time_point when) { wake = wake ? std::min(*wake, when) : when; };
    if (context && !Connected()) {
        earliest(connect_started + std::chrono::milliseconds(StallLimitMs + 1));
    } else if (!context && !active.empty()) {
        earliest(connect_started + std::chrono::milliseconds(ReconnectIntervalMs));
    }
    if (!wake) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::microseconds>(*wake - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max()));
}

void PulseAudioOutput::Engine::Due(Clock::time_point when)
{
    next_due = next_due ? std::min(*next_due, when) : when;
}

void PulseAudioOutput::Engine::ReportDevice(bool present)
{
    {
        std::lock_guard guard(device_lock);
        if (device_known) {
            return;
        }
        device_known = present;
    }
    device_known_changed.notify_all();
}

void PulseAudioOutput::Engine::Connect()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Vantrel");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "vantrel");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    context = pa_context_new_with_proplist(pa_mainloop_get_api(mainloop), nullptr, properties);
    pa_proplist_free(properties);
    connect_started = Clock::now();
    // Only the first connection may start a server, as the user's
    // settings allow; the later ones look for it.
    const pa_context_flags_t flags = first_connection ? PA_CONTEXT_NOFLAGS : PA_CONTEXT_NOAUTOSPAWN;
    first_connection = false;
    if (!context || pa_context_connect(context, nullptr, flags, nullptr) < 0) {
        Disconnect();
    }
}

void PulseAudioOutput::Engine::Disconnect()
{
    for (const auto& voice : active) {
        if (voice->stream) {
            ToClock(*voice, voice->last_frame);
        }
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    ReportDevice(false);
}

bool PulseAudioOutput::Engine::Connected() const
{
    return context && pa_context_get_state(context) == PA_CONTEXT_READY;
}

void PulseAudioOutput::Engine::UpdateConnection(Clock::time_point now)
{
    if (context) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(state) ||
            (state != PA_CONTEXT_READY && MsBetween(connect_started, now) > StallLimitMs)) {
            Disconnect();
        } else if (state == PA_CONTEXT_READY && !device_asked) {
            device_asked = true;
            AskForDevice();
        }
    }
    // The server away: looked for again while sounds play on the clock.
    if (!context && !active.empty() && MsBetween(connect_started, now) >= ReconnectIntervalMs) {
        Connect();
    }
}

void PulseAudioOutput::Engine::AskForDevice()
{
    static constexpr auto answered = [](pa_context*, const pa_server_info* info, void* engine) {
        static_cast<Engine*>(engine)->ReportDevice(info && info->default_sink_name && *info->default_sink_name != '\0');
    };
    if (pa_operation* asking = pa_context_get_server_info(context, answered, this)) {
        pa_operation_unref(asking);
    } else {
        ReportDevice(false);
    }
}

void PulseAudioOutput::Engine::Start(std::shared_ptr<Voice> voice)
{
    if (voice->total <= 0) {
        ToClock(*voice, 0);
    } else {
        // The first sound asked for after the server is back plays on it.
        if (context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
            Disconnect();
        }
        if (!context) {
            Connect();
        }
    }
    voice->engine = this;
    active.push_back(std::move(voice));
}

void PulseAudioOutput::Engine::Drop(const std::shared_ptr<Voice>& voice)
{
    CloseStream(*voice);
    std::erase(active, voice);
}

void PulseAudioOutput::Engine::OpenStream(Voice& voice)
{
    const pa_sample_spec sample_format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(voice.rate),
                                       static_cast<std::uint8_t>(voice.channels)};
    const auto bytes = [&sample_format](int ms) {
        return static_cast<std::uint32_t>(pa_usec_to_bytes(pa_usec_t(ms) * 1000, &sample_format));
    };
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = bytes(StreamBufferMs);
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = bytes(RequestMs);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_ADJUST_LATENCY);
    voice.stream = pa_stream_new(context, "sound", &sample_format, nullptr);
    if (!voice.stream) {
        ToClock(voice, 0);
        return;
    }
    static constexpr auto ran_out = [](pa_stream*, void* v) { static_cast<Voice*>(v)->ran_out = true; };
    pa_stream_set_underflow_callback(voice.stream, ran_out, &voice);
    static constexpr auto asked = [](pa_stream*, std::size_t, void* v) {
        Voice& asking = *static_cast<Voice*>(v);
        asking.engine->Feed(asking);
    };
    pa_stream_set_write_callback(voice.stream, asked, &voice);
    if (pa_stream_connect_playback(voice.stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        ToClock(voice, 0);
        return;
    }
    voice.last_move = Clock::now();
}

void PulseAudioOutput::Engine::CloseStream(Voice& voice)
{
    if (voice.stream) {
        pa_stream_set_underflow_callback(voice.stream, nullptr, nullptr);
        pa_stream_set_write_callback(voice.stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(voice.stream))) {
            pa_stream_disconnect(voice.stream);
        }
        pa_stream_unref(voice.stream);
        voice.stream = nullptr;
    }
}

void PulseAudioOutput::Engine::ToClock(Voice& voice, std::int64_t from_frame)
{
    CloseStream(voice);
    voice.on_clock = true;
    voice.clock_origin = Clock::now();
    voice.clock_origin_frame = from_frame;
    voice.pending.clear();
    voice.pending_at = 0;
}

void PulseAudioOutput::Engine::Decode(Voice& voice, std::size_t frames, std::vector<std::int16_t>& out)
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

std::int64_t PulseAudioOutput::Engine::Room(const Voice& voice, std::int64_t heard)
{
    const std::int64_t limit = heard + voice.meter.Capacity() - voice.meter.Window();
    return std::clamp<std::int64_t>(std::min(limit, voice.total) - voice.decoded, 0,
                                    static_cast<std::int64_t>(MaxChunkFrames));
}

void PulseAudioOutput::Engine::Feed(Voice& voice)
{
    const std::size_t frame_bytes = voice.FrameBytes();
    const std::size_t writable = pa_stream_writable_size(voice.stream);
    if (writable == static_cast<std::size_t>(-1)) {
        return;
    }
    std::int64_t free = static_cast<std::int64_t>(writable / frame_bytes);
    bool wrote = false;
    while (free > 0) {
        if (voice.pending_at >= voice.pending.size()) {
            const std::int64_t room = std::min(Room(voice, voice.last_frame), free);
            if (room <= 0) {
                break;
            }
            Decode(voice, static_cast<std::size_t>(room), voice.pending);
            ScaleSamples(voice.pending.data(), voice.pending.size(), voice.volume);
            voice.pending_at = 0;
        }
        const auto frames =
            std::min(static_cast<std::int64_t>((voice.pending.size() - voice.pending_at) / voice.channels), free);
        if (pa_stream_write(voice.stream, voice.pending.data() + voice.pending_at,
                            static_cast<std::size_t>(frames) * frame_bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            break;
        }
        voice.pending_at += static_cast<std::size_t>(frames * voice.channels);
        voice.written += frames;
        free -= frames;
        wrote = true;
    }
    // A sound shorter than what the server waits for before it starts
    // playing: it plays what it has.
    if (voice.written == voice.total && !voice.triggered) {
        if (pa_operation* trigger = pa_stream_trigger(voice.stream, nullptr, nullptr)) {
            pa_operation_unref(trigger);
        }
        voice.triggered = true;
    }
    if (wrote && voice.start_latency_ms < 0) {
        std::lock_guard guard(voice.lock);
        voice.on_device = true;
        voice.start_latency_ms = MsBetween(voice.played, Clock::now());
        ++on_device;
    }
}

std::int64_t PulseAudioOutput::Engine::PlayedFrame(const Voice& voice)
{
    pa_usec_t played_us = 0;
    if (pa_stream_get_time(voice.stream, &played_us) < 0) {
        return voice.last_frame;
    }
    return std::min<std::int64_t>(std::llround(static_cast<double>(played_us) * voice.rate / 1e6), voice.written);
}

Clock::time_point PulseAudioOutput::Engine::TimeOfFrame(const Voice& voice, std::int64_t frame)
{
    const std::chrono::duration<double, std::micro> after(static_cast<double>(frame - voice.clock_origin_frame) * 1e6 /
                                                          voice.rate);
    return voice.clock_origin + std::chrono::ceil<std::chrono::microseconds>(after);
}

void PulseAudioOutput::Engine::Service()
{
    const Clock::time_point now = Clock::now();
    next_due.reset();
    UpdateConnection(now);
    for (const auto& voice : active) {
        Update(*voice, now);
    }
}

void PulseAudioOutput::Engine::Update(Voice& voice, Clock::time_point now)
{
    if (voice.done) {
        return;
    }
    std::int64_t frame = voice.last_frame;
    if (!voice.on_clock && !voice.stream) {
        if (Connected()) {
            OpenStream(voice);
        } else if (!context) {
            ToClock(voice, 0); // no server
        }
    }
    if (voice.stream) {
        const pa_stream_state_t state = pa_stream_get_state(voice.stream);
        if (!PA_STREAM_IS_GOOD(state)) {
            ToClock(voice, voice.last_frame);
        } else if (state == PA_STREAM_READY) {
            frame = PlayedFrame(voice);
            // The server counts the sink's latency as not played yet
            // until more comes; it is played out on the clock.
            if (voice.ran_out && voice.written == voice.total) {
                ToClock(voice, frame);
            }
        }
    }
    if (!voice.on_clock) {
        // Waiting for the connection, the stream or the play position.
        const bool waiting =
            !voice.stream || pa_stream_get_state(voice.stream) != PA_STREAM_READY || voice.written > frame;
        if (frame > voice.last_frame) {
            voice.last_move = now;
        } else if (waiting && MsBetween(voice.last_move, now) > StallLimitMs) {
            ToClock(voice, frame);
        }
        if (!voice.on_clock && waiting) {
            Due(voice.last_move + std::chrono::milliseconds(StallLimitMs + 1));
        }
    }
    if (voice.on_clock) {
        frame = voice.clock_origin_frame + FrameAt(MsBetween(voice.clock_origin, now), voice.rate);
        if (voice.start_latency_ms < 0) {
            std::lock_guard guard(voice.lock);
            voice.start_latency_ms = MsBetween(voice.played, now);
        }
        // Decoded as far ahead as the meter holds, so that a level asked
        // before the next wake-up finds its samples; decoded on once half
        // of that has been heard.
        std::vector<std::int16_t> scratch;
        for (std::int64_t n = Room(voice, frame); n > 0; n = Room(voice, frame)) {
            Decode(voice, static_cast<std::size_t>(n), scratch);
        }
        if (voice.decoded < voice.total) {
            const std::int64_t half = (voice.meter.Capacity() - voice.meter.Window()) / 2;
            Due(TimeOfFrame(voice, voice.decoded - half));
        }
        if (frame < voice.total) {
            Due(TimeOfFrame(voice, voice.total));
        }
    }
    // The server's clock may run a few ms ahead of ours; a sound is
    // never over sooner than its length after it was played.
    const auto length =
        std::chrono::duration<double, std::milli>(static_cast<double>(voice.total) * 1000.0 / voice.rate);
    const bool finished = frame >= voice.total && MsBetween(voice.played, now) >= length.count();
    if (!finished && frame >= voice.total) {
        Due(voice.played + std::chrono::ceil<std::chrono::microseconds>(length));
    }
    {
        std::lock_guard guard(voice.lock);
        // Two readings of the server a frame or so apart (its request to
        // feed and the answer on the timing that follows) cannot tell
        // whether the position moves: the answer before holds.
        const bool too_close = FrameAt(MsBetween(voice.position_time, now), voice.rate) < 2;
        voice.advancing = voice.on_clock || frame > voice.last_frame || (too_close && voice.advancing);
        voice.position = std::min(frame, voice.total);
        voice.position_time = now;
        voice.reach = voice.on_clock ? voice.total : voice.written;
        voice.finished = finished;
    }
    voice.last_frame = frame;
    if (finished) {
        voice.done = true;
        CloseStream(voice);
        voice.ended(); // only posts
    }
}

PulseAudioOutput::PulseAudioOutput() : engine_(std::make_shared<Engine>())
{
    Engine* engine = engine_.get();
    engine->thread.reset(QThread::create([engine] { engine->Run(); }));
    engine->thread->setObjectName(QStringLiteral("audio"));
    engine->thread->start(QThread::TimeCriticalPriority);
}

PulseAudioOutput::~PulseAudioOutput()
{
    engine_->Quit();
    engine_->thread->wait();
    HandOffAcquire(engine_.get());
}

AudioStreamId PulseAudioOutput::Play(std::unique_ptr<AudioSource> source, float volume, std::function<void()> ended)
{
    std::shared_ptr<Voice> voice;
    {
        std::lock_guard guard(engine_->lock);
        const AudioStreamId id = engine_->next_id++;
        voice = std::make_shared<Voice>(id, std::move(source), volume, std::move(ended));
        engine_->voices.emplace(id, voice);
    }
    const AudioStreamId id = voice->id;
    engine_->Ask({Command::Start, std::move(voice)});
    return id;
}

std::optional<std::uint16_t> PulseAudioOutput::Level(AudioStreamId stream)
{
    const std::shared_ptr<Voice> voice = engine_->Find(stream);
    if (!voice) {
        return std::nullopt;
    }
    std::lock_guard guard(voice->lock);
    if (voice->finished) {
        return std::nullopt;
    }
    // Between two readings of the server the position moves on with the
    // clock, as far as the samples handed over.
    std::int64_t position = voice->position;
    if (voice->advancing) {
        position += FrameAt(MsBetween(voice->position_time, Clock::now()), voice->rate);
        position = std::min(position, voice->reach);
    }
    return voice->meter.LevelBefore(position, voice->volume);
}

void PulseAudioOutput::Release(AudioStreamId stream)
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
    engine_->Ask({Command::Drop, std::move(voice)});
}

std::optional<PulseAudioOutput::StreamInfo> PulseAudioOutput::Info(AudioStreamId stream) const
{
    const std::shared_ptr<Voice> voice = engine_->Find(stream);
    if (!voice) {
        return std::nullopt;
    }
    std::lock_guard guard(voice->lock);
    return StreamInfo{voice->on_device, voice->start_latency_ms};
}

std::size_t PulseAudioOutput::StreamsOnDevice() const
{
    return engine_->on_device.load();
}

bool PulseAudioOutput::HasDevice() const
{
    std::unique_lock guard(engine_->device_lock);
    engine_->device_known_changed.wait(guard, [this] { return engine_->device_known.has_value(); });
    return *engine_->device_known;
}

std::unique_ptr<AudioOutput> OpenAudioOutput()
{
    return std::make_unique<PulseAudioOutput>();
}

} // namespace platform
