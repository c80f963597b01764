// SPDX-License-Identifier: GPL-3.0-or-later
// A whole program run headless under the simulated clock: the simulated
// scheduler, the virtual desktop and the clock-driven audio output, and the
// script language of vantrel-stage. Needs a QApplication on the offscreen
// platform.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_clock_output.h"
#include "platform/render_protocol.h"
#include "platform/services.h"
#include "platform/stage/simulated_scheduler.h"
#include "platform/stage/stage_desktop.h"

// One handled message, as its trace line "[t] WINDOW ID NAME PHASE
// STEP/COUNT DATA" shows it, the time rounded to the millisecond as written.
struct TraceRecord {
    double t;
    platform::WindowHandle window; // who handled it
    std::string window_name;       // "fMain", ...
    std::uint8_t id;
    std::string name;             // the window's name for the Id, "?" if it has none
    platform::TRenderPhase phase; // the whole byte: a phase, or a stray value
    int step;
    int count;
    std::uint32_t data;
};

// One "[t] sound NAME" line.
struct SoundRecord {
    double t;
    std::string name;
};

class StageSession {
public:
    StageSession();
    ~StageSession();

    platform::SimulatedScheduler& Clock() { return clock_; }
    platform::StageDesktop& Desktop() { return desktop_; }

    // Where transcript lines go, each prefixed with "[time] ".
    void SetTranscript(std::ostream* out) { out_ = out; }
    void Line(const std::string& text);
    // Writes the pending "pin"/"unpin" line (each script line ends with it).
    void FlushStayOnTop();

    // The console's visible text, for the `console` command.
    std::function<QString()> console_text;
    // Whether something still types or moves that timers alone do not show.
    std::function<bool()> busy;
    // The client point a script names in a window instead of coordinates
    // (`click fMain bPlay`, `click fMain cell 3 4`): the words after the
    // window's name; none when they name nothing there.
    std::function<std::optional<QPoint>(const QString& window, const std::vector<std::string>& name)> named_point;

    // Runs a script; 0 at its end or when the program ended, 1 on a script
    // error (reported on `errors` with the line number).
    int RunScript(std::istream& script, std::ostream& errors);
    // One script line; an error message, or empty when it ran.
    std::string RunCommand(const std::string& line);

    bool Ended() const { return desktop_.QuitRequested(); }

    // While tracing, every handled message and every sound is kept as a
    // record besides its transcript line, so that a reader need not parse
    // the text. Kept until ClearRecords; nothing is kept with tracing off.
    const std::vector<TraceRecord>& Records() const { return records_; }
    const std::vector<SoundRecord>& SoundRecords() const { return sounds_; }
    void ClearRecords();

private:
    std::string Perform(const std::string& line);
    void Write(double time, const std::string& text);
    void StayOnTop(const QString& window, bool on_top);
    void Trace(platform::WindowHandle window, std::uint32_t wparam, std::uint32_t lparam);

    platform::SimulatedScheduler clock_;
    platform::StageDesktop desktop_;
    std::unique_ptr<platform::ClockAudioOutput> audio_;
    std::optional<platform::ServicesScope> services_; // the above, installed for the session's life
    std::ostream* out_ = nullptr;
    bool trace_ = false;
    std::vector<TraceRecord> records_;
    std::vector<SoundRecord> sounds_;
    std::vector<std::string> pinned_; // switched, not yet written
    bool pin_ = false;
    double pinned_at_ = 0;
};
