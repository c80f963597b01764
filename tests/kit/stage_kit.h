// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests on the stage share: the fixture with its simulated clock,
// virtual desktop and transcript; the handled messages and sounds as
// records; pixel differences and composed pictures; settling the clock while
// watching the console; clicks on the program's buttons and cells.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/display.h"
#include "platform/surface_host.h"
#include "stage/stage_session.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/drop_number.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/layout.h"
#include "windows/main_form.h"
#include "windows/named_points.h"
#include "windows/number_buttons.h"
#include "windows/program.h"

// ------------------------------------------------------------------ files

// Where a test's screenshot goes: a folder of the build tree.
inline std::string ScreenshotPath(const std::string& name)
{
    QDir().mkpath(QStringLiteral(VANTREL_SCREENSHOT_DIR));
    return std::string(VANTREL_SCREENSHOT_DIR) + "/" + name;
}

// ------------------------------------------------------------------ pictures

// The colour of the empty screen behind the windows.
inline const QColor ScreenColour(46, 52, 64);

// Pixels where two regions of the same size differ.
inline int Differences(const QImage& a, QRect in_a, const QImage& b, QRect in_b)
{
    int count = 0;
    for (int y = 0; y < in_a.height(); ++y) {
        for (int x = 0; x < in_a.width(); ++x) {
            count += a.pixel(in_a.x() + x, in_a.y() + y) != b.pixel(in_b.x() + x, in_b.y() + y);
        }
    }
    return count;
}

inline int Differences(const QImage& a, const QImage& b, QRect region)
{
    return Differences(a, region, b, region);
}

// Pixels where two whole images differ (a size mismatch counts every pixel).
inline int Differences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    return Differences(a, b, a.rect());
}

// A surface as it looks on the empty screen, where nothing covers it.
inline QImage OnScreen(const QImage& surface)
{
    QImage screen(surface.size(), QImage::Format_ARGB32_Premultiplied);
    screen.fill(ScreenColour);
    QPainter painter(&screen);
    painter.drawImage(0, 0, surface);
    painter.end();
    return screen.convertToFormat(QImage::Format_RGB32);
}

// A surface with no window, to compose the expected look from the images.
struct Canvas : platform::SurfaceHost {
    QSize size;
    explicit Canvas(QSize s) : size(s) { }
    QSize OuterSize() const override { return size; }
    void Present(const QImage&, std::uint8_t) override { }
};

// ------------------------------------------------------------------ records

// A handled message ("[t] window id name phase step/count data") and a sound.
using Event = TraceRecord;
using Sound = SoundRecord;

// How often `part` stands in `text`.
inline std::size_t CountOf(std::string_view text, std::string_view part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The transcript lines (text after the time) that begin with one of `kinds`.
inline std::vector<std::string> LinesOf(std::string_view transcript, std::initializer_list<std::string_view> kinds)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = transcript.find('\n', at)) != std::string_view::npos; at = end + 1) {
        std::string_view line = transcript.substr(at, end - at);
        if (const auto time_end = line.find("] ");
            !line.empty() && line[0] == '[' && time_end != std::string_view::npos) {
            line.remove_prefix(time_end + 2);
        }
        for (std::string_view kind : kinds) {
            if (line.substr(0, kind.size()) == kind) {
                lines.emplace_back(line);
                break;
            }
        }
    }
    return lines;
}

// Where a test takes the records of every phase.
inline constexpr std::optional<TRenderPhase> AnyPhase = std::nullopt;

// Handled by `window` under `id`, in `phase` unless any.
inline bool IsEvent(const Event& e, platform::WindowHandle window, std::uint8_t id, std::optional<TRenderPhase> phase)
{
    return e.window == window && e.id == id && (!phase || e.phase == *phase);
}

// The records of one window's Id (in its own Id type) and phase.
template <class Form>
std::vector<Event> Matching(const std::vector<Event>& events, const Form* window, typename Form::IdType id,
                            std::optional<TRenderPhase> phase)
{
    std::vector<Event> found;
    const platform::WindowHandle handle = HandleOf(window);
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [&](const Event& e) { return IsEvent(e, handle, id, phase); });
    return found;
}

// ------------------------------------------------------------------ places

// Client points of the main window's buttons and cells, the palette's and
// the command panel's buttons, from the layout.
inline const QPoint PlayPoint = layout::Middle(layout::PlayButton);
inline const QPoint OffPoint = layout::Middle(layout::OffButton);

inline QPoint CellPoint(int col, int row)
{
    return layout::Middle(layout::Cell(col, row));
}

// A palette button's name: a digit 1 to 9, or 99 for delete.
inline std::string PaletteName(int number)
{
    return number == TfNumberButtons::DeleteTag ? std::string("SpeedButton1") : "bNb" + std::to_string(number);
}

// A palette button: a digit 1 to 9, or 99 for delete.
inline QPoint PalettePoint(int number)
{
    return layout::Middle(layout::BoundsOf(layout::PaletteButtons, PaletteName(number)));
}

// A command panel button by its place: 0 load, 1 save, 2 new, 3 ignation.
inline const char* CommandName(int index)
{
    static const char* const names[] = {"bLoad", "bSave", "bNew", "bIgnation"};
    return names[index];
}

inline QPoint CommandPoint(int index)
{
    return layout::Middle(layout::BoundsOf(layout::CommandButtons, CommandName(index)));
}

// ------------------------------------------------------------------ windows

// A main window that only receives: the trace shows what reaches it.
class QuietMain : public TfMain {
public:
    QuietMain() : TfMain(1) { }
    void FormCreate() override { TfLayeredForm::FormCreate(); }
    void FormDestroy() override { TfLayeredForm::FormDestroy(); }
    void Render(TRenderMessage&) override { }
};

// Every line the console has completed, in order, wipes or not. A line is
// complete once a later one has begun; the console shows each state for at
// least one 50 ms typing tick, so looking every 25 ms sees them all.
class ConsoleWatch {
public:
    void Look()
    {
        if (!fDisplay) return;
        QStringList shown = fDisplay->VisibleText().split(u'\n');
        shown.removeLast(); // the line being typed
        std::vector<std::string> complete;
        for (const QString& line : shown) complete.push_back(line.toStdString());
        if (complete.size() < screen_.size() || !std::equal(screen_.begin(), screen_.end(), complete.begin())) {
            screen_.clear(); // wiped since
        }
        for (std::size_t i = screen_.size(); i < complete.size(); ++i) lines_.push_back(complete[i]);
        screen_ = complete;
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    std::vector<std::string> LinesSince(std::size_t from) const
    {
        return {lines_.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines_.size())), lines_.end()};
    }

private:
    std::vector<std::string> lines_;
    std::vector<std::string> screen_; // the completed lines shown at the last look
};

// ------------------------------------------------------------------ fixtures

// The simulated clock, the virtual desktop and the silent audio output, with
// a transcript the test can read.
class WindowStage : public ::testing::Test {
protected:
    WindowStage()
    {
        session.SetTranscript(&transcript);
        session.named_point = NamedPoint; // `click fMain bPlay`, `click fMain cell 3 4`
    }

    // Runs script lines (as vantrel-stage reads them); fails the test on an error.
    void Run(const std::string& script)
    {
        std::istringstream in(script);
        std::ostringstream errors;
        ASSERT_EQ(session.RunScript(in, errors), 0) << errors.str();
    }
    void RunFor(double ms) { session.Clock().RunFor(ms); }
    bool Contains(const std::string& text) const { return transcript.str().find(text) != std::string::npos; }
    // How often `text` stands in the transcript.
    int Count(const std::string& text) const { return static_cast<int>(CountOf(transcript.view(), text)); }
    double Now() { return session.Clock().Now(); }
    // Starts the transcript and its records afresh.
    void ClearTranscript()
    {
        transcript.str("");
        session.ClearRecords();
    }
    // The handled messages since tracing began or the last ClearTranscript.
    const std::vector<Event>& Trace() const { return session.Records(); }

    StageSession session;
    std::ostringstream transcript;
};

// A place in the transcript and its records, and its time as the transcript
// shows it.
struct Mark {
    std::size_t at = 0;
    double t = 0;
    std::size_t event = 0;
    std::size_t sound = 0;
};

// The stage with the helpers of a user's session: settling the clock while
// watching the console, clicks, and the records read back.
class StageKit : public WindowStage {
protected:
    // A point in the transcript, taken before an action: what follows it is
    // what the action caused (a click's handlers may already move the clock).
    Mark Here() { return {transcript.view().size(), std::round(Now()), Trace().size(), session.SoundRecords().size()}; }

    // Runs until nothing moves, types or sounds any more (or the program
    // ended), watching every line the console completes.
    void Settle(double limit_ms = 60000)
    {
        const double end = Now() + limit_ms;
        while (!session.Ended() && Now() < end && !session.Clock().RunUntilQuiet(std::min(25.0, end - Now()))) {
            WatchConsole();
        }
        WatchConsole();
    }
    // Runs for `ms`, watching the console.
    void Advance(double ms)
    {
        const double end = Now() + ms;
        while (!session.Ended() && Now() < end) {
            session.Clock().RunFor(std::min(25.0, end - Now()));
            WatchConsole();
        }
    }
    // Runs in small slices until `done`, at most `limit_ms`.
    bool RunUntil(const std::function<bool()>& done, double limit_ms = 30000, double slice = 1)
    {
        const double end = Now() + limit_ms;
        while (!done() && !session.Ended() && Now() < end) {
            session.Clock().RunFor(slice);
            WatchConsole();
        }
        return done();
    }

    void WatchConsole() { console_.Look(); }
    const std::vector<std::string>& ConsoleLines() const { return console_.Lines(); }
    std::vector<std::string> ConsoleLinesSince(std::size_t from) const { return console_.LinesSince(from); }
    std::string ConsoleText() const { return fDisplay->VisibleText().toStdString(); }

    void Click(const std::string& window, int x, int y)
    {
        Run("click " + window + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void Click(const std::string& window, QPoint at) { Click(window, at.x(), at.y()); }
    void ClickPlay() { Run("click fMain bPlay"); }
    void ClickOff() { Run("click fMain bOff"); }
    // A palette button: a digit 1 to 9, or 99 for delete.
    void Choose(int number) { Run("click fNumberButtons " + PaletteName(number)); }
    void ClickCell(int col, int row) { Run("click fMain cell " + std::to_string(col) + " " + std::to_string(row)); }
    enum Command { Load = 0, Save = 1, New = 2, Ignation = 3 };
    void Click(Command command) { Run(std::string("click fCommandButtons ") + CommandName(command)); }

    // The handled messages after `from`, of one window's Id (in its own Id
    // type) and phase.
    template <class Form>
    std::vector<Event> Events(const Form* window, typename Form::IdType id, std::optional<TRenderPhase> phase,
                              const Mark& from = {}) const
    {
        const platform::WindowHandle handle = HandleOf(window);
        return EventsWhere([&](const Event& e) { return IsEvent(e, handle, id, phase); }, from);
    }
    // The same of every drop window: there are many, all under one name.
    std::vector<Event> DropEvents(TfDropNumber::IdType id, std::optional<TRenderPhase> phase,
                                  const Mark& from = {}) const
    {
        return EventsWhere(
            [&](const Event& e) {
                return e.window_name == "fDropNumber" && e.id == id && (!phase || e.phase == *phase);
            },
            from);
    }
    std::vector<Event> EventsWhere(const std::function<bool(const Event&)>& wanted, const Mark& from) const
    {
        std::vector<Event> events;
        const auto& all = Trace();
        for (std::size_t i = std::min(from.event, all.size()); i < all.size(); ++i) {
            if (wanted(all[i])) events.push_back(all[i]);
        }
        return events;
    }
    std::vector<Sound> Sounds(const Mark& from = {}) const
    {
        const auto& all = session.SoundRecords();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from.sound, all.size())), all.end()};
    }
    std::vector<std::string> SoundNames(const Mark& from = {}) const
    {
        std::vector<std::string> names;
        for (const Sound& s : Sounds(from)) names.push_back(s.name);
        return names;
    }
    int CountSounds(const std::string& name, const Mark& from = {}) const
    {
        const auto names = SoundNames(from);
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    double SoundTime(const std::string& name, const Mark& from = {}) const
    {
        for (const Sound& s : Sounds(from)) {
            if (s.name == name) return s.t;
        }
        return -1;
    }
    // The time of the first transcript line holding `text`, or -1.
    double TimeOf(const std::string& text, const Mark& from = {}) const
    {
        const std::string all(transcript.view().substr(from.at));
        const auto at = all.find(text);
        if (at == std::string::npos) return -1;
        return std::strtod(all.c_str() + all.rfind('[', at) + 1, nullptr);
    }

    ConsoleWatch console_;
};

// The whole program on the stage, made at once; `trace` turns the trace on
// before the first window is made.
class ProgramStage : public StageKit {
protected:
    explicit ProgramStage(bool trace = false)
    {
        if (trace) Run("trace on");
        program_ = std::make_unique<Program>(0);
        session.Clock().RunDue();
    }
    ~ProgramStage() override { program_.reset(); }

    // Every grid text and model cell, row by row ('0' for empty).
    std::string GridTexts() const
    {
        std::string all;
        for (const std::string& text : fMain->Grid.texts) all += text.empty() ? "0" : text;
        return all;
    }
    std::string ModelCells() const
    {
        std::string all;
        for (int row = 0; row < 9; ++row) {
            for (int col = 0; col < 9; ++col) all += std::to_string(fMain->Sudoku().GetCell(col, row));
        }
        return all;
    }

    std::unique_ptr<Program> program_;
};
