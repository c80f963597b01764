// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/stage_session.h"

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/audio_output.h"
#include "platform/desktop.h"
#include "platform/scheduler.h"
#include "solver/sudoku.h"
#include "sound/effects.h"

namespace {

// Executes stage scripts: RunScript reads lines, RunCommand wraps each one, and Perform splits it
// and acts on the simulated clock, the virtual desktop or the transcript. The constructor routes
// what the program does back here: messages to Trace, window switches to StayOnTop, desktop log
// text and sounds to Line. Line and FlushStayOnTop both end in Write, which puts the time in
// front. Switches are held back so that they can share a line, so other text must flush them
// first. Errors travel up as text, empty meaning success.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The whole word must be a number: "12x" stops stoll after 2 of 3 characters and gives false,
// while an empty or out-of-range word throws and is caught. value may already be overwritten when
// the answer is false.
bool Number(const std::string& text, long long& value)
{
    try {
        std::size_t used = 0;
        value = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// A key as scripts name it: "Left", "a", "ctrl+Home", "shift+Left",
// "ctrl++" (the plus key with Ctrl).
std::optional<platform::KeyEvent> KeyNamed(std::string name)
{
    using platform::Key;
    platform::KeyEvent event{Key::Character, 0, false};
    // Strips one modifier per turn. A plus in last place is the key itself: "ctrl++" is cut at
    // position 4 to "+", where 0 + 1 < 1 fails and the loop ends.
    for (std::size_t plus; (plus = name.find('+')) != std::string::npos && plus + 1 < name.size();) {
        // Modifiers match in either case, but the key names below do not: "CTRL+Home" works,
        // "ctrl+home" is unknown.
        const std::string modifier = QString::fromStdString(name.substr(0, plus)).toLower().toStdString();
        if (modifier == "shift")
            event.shift = true;
        else if (modifier == "ctrl")
            event.ctrl = true;
        else if (modifier == "alt")
            event.alt = true;
        else
            return std::nullopt;
        name.erase(0, plus + 1);
    }
    static const std::pair<const char*, Key> keys[] = {
        {"Left", Key::Left},           {"Right", Key::Right},       {"Up", Key::Up},
        {"Down", Key::Down},           {"Home", Key::Home},         {"End", Key::End},
        {"PageUp", Key::PageUp},       {"PageDown", Key::PageDown}, {"Tab", Key::Tab},
        {"Return", Key::Return},       {"Escape", Key::Escape},     {"Delete", Key::Delete},
        {"BackSpace", Key::BackSpace}, {"Insert", Key::Insert},     {"F1", Key::F1}};
    for (const auto& [word, key] : keys) {
        if (name == word) {
            event.key = key;
            return event;
        }
    }
    const QString text = QString::fromStdString(name);
    // One character may take two UTF-16 units, a surrogate pair; toUcs4 joins them into a single
    // code point. Longer text is no key.
    if (text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate())) {
        event.character = text.toUcs4().value(0);
        return event;
    }
    return std::nullopt;
}

// On the stage a search takes no time on the clock; its measured duration is
// what its work costs on a desktop (about 90 million placements a second, a
// fixed part for setting up), so the same script types the same time.
constexpr long double SecondsPerSearch = 50e-9L;
constexpr long double SecondsPerPlacement = 1.0L / 90e6L;

} // namespace

StageSession::StageSession()
{
    audio_ = std::make_unique<platform::ClockAudioOutput>(clock_);
    desktop_.log = [this](const std::string& text) { Line(text); };
    desktop_.on_stay_on_top = [this](const QString& window, bool on_top) { StayOnTop(window, on_top); };
    clock_.on_message = [this](platform::WindowHandle w, std::uint32_t wp, std::uint32_t lp) { Trace(w, wp, lp); };
    platform::Services services;
    services.scheduler = &clock_;
    services.desktop = &desktop_;
    services.audio_output = audio_.get();
    // Adds the simulated time in seconds and the cost of the finished searches. A search that
    // leaves the clock where it is but makes 9,000,000 placements still raises the reading by
    // about 0.1 seconds; what earlier searches added cancels out when two readings are subtracted.
    services.precise_time = [this] {
        const SearchWork work = SearchWorkDone();
        return static_cast<long double>(clock_.Now()) / 1000.0L + work.searches * SecondsPerSearch +
               work.placements * SecondsPerPlacement;
    };
    services.sound_observer = [this](std::string_view name) {
        if (trace_) sounds_.push_back({static_cast<double>(std::llround(clock_.Now())), std::string(name)});
        Line("sound " + std::string(name));
    };
    services_.emplace(std::move(services));
}

StageSession::~StageSession()
{
    // Members are destroyed in reverse order, so records_, sounds_ and pinned_ would go before
    // services_. Resetting it here ends the installation while everything the callbacks touch
    // still exists.
    services_.reset();
}

void StageSession::Line(const std::string& text)
{
    FlushStayOnTop();
    Write(clock_.Now(), text);
}

void StageSession::Write(double time, const std::string& text)
{
    if (out_) {
        *out_ << "[" << std::llround(time) << "] " << text << "\n";
    }
}

// The windows switched together (the five satellites around a dialog) make
// one line, "pin A B ..." or "unpin A B ...": the switches of one moment in
// one direction, until any other line is written.
void StageSession::StayOnTop(const QString& window, bool on_top)
{
    // A group holds one direction at one time. After pin A and pin B at 100, an unpin of A at 100
    // first writes "[100] pin A B" and then opens a new group.
    if (!pinned_.empty() && (pin_ != on_top || pinned_at_ != clock_.Now())) FlushStayOnTop();
    if (pinned_.empty()) {
        pin_ = on_top;
        pinned_at_ = clock_.Now();
    }
    pinned_.push_back(window.toStdString());
}

void StageSession::FlushStayOnTop()
{
    if (pinned_.empty()) return;
    std::string text = pin_ ? "pin" : "unpin";
    for (const std::string& window : pinned_) text += " " + window;
    pinned_.clear();
    // Stamped with the time of the switches, since the clock may have moved on by now. Write is
    // called directly because Line would flush again.
    Write(pinned_at_, text);
}

void StageSession::Trace(platform::WindowHandle window, std::uint32_t wparam, std::uint32_t lparam)
{
    if (!trace_) return;
    // "fMain 36 idPlaced rpCue 0/0 0": the window, the Id with the window's
    // name for it ("?" if it has none), the phase, Step/Count and Data.
    const platform::RenderParam param = platform::UnpackRenderParam(wparam);
    const char* id_name = clock_.IdNameOf(window, param.id);
    TraceRecord record{static_cast<double>(std::llround(clock_.Now())),
                       window,
                       clock_.WindowName(window),
                       param.id,
                       id_name ? id_name : "?",
                       static_cast<platform::TRenderPhase>(param.phase),
                       int{param.step},
                       int{param.count},
                       lparam};
    // Built from the record, so that text and record agree, and before the record is moved away.
    // The int{} around the Id is needed: a std::uint8_t would be streamed as a character.
    std::ostringstream line;
    line << record.window_name << " " << int{record.id} << " " << record.name << " "
         << platform::PhaseName(record.phase) << " " << record.step << "/" << record.count << " " << record.data;
    records_.push_back(std::move(record));
    Line(line.str());
}

void StageSession::ClearRecords()
{
    records_.clear();
    records_.shrink_to_fit();
    sounds_.clear();
    sounds_.shrink_to_fit();
}

std::string StageSession::RunCommand(const std::string& raw)
{
    std::string error = Perform(raw);
    // Flushed after an error too, so the switches are in the transcript before the error is
    // reported or the next line runs.
    FlushStayOnTop();
    return error;
}

std::string StageSession::Perform(const std::string& raw)
{
    const std::vector<std::string> words = Words(raw);
    if (words.empty() || words[0][0] == '#') {
        return {};
    }
    const std::string& command = words[0];
    const std::size_t args = words.size() - 1;
    long long a = 0, b = 0;
    const bool pointing = command == "click" || command == "dblclick" || command == "hover" || command == "press" ||
                          command == "move" || command == "release";

    // A condition that fails on its arguments, such as a negative wait, falls through the chain to
    // "cannot read".
    if (command == "wait" && args == 1 && Number(words[1], a) && a >= 0) {
        clock_.RunFor(static_cast<double>(a));
    } else if (command == "until-quiet" && args <= 1) {
        long long limit = 600000;
        if (args == 1 && (!Number(words[1], limit) || limit < 0)) return "until-quiet takes a number of milliseconds";
        clock_.RunUntilQuiet(static_cast<double>(limit), busy);
    } else if (pointing && args >= 2) {
        // The point: X Y, a button's name or "cell COL ROW"; click and press
        // take "shift" after it.
        std::vector<std::string> where(words.begin() + 2, words.end());
        // A lone "shift" is taken as a name, not as the modifier. The other pointing commands do
        // not strip it, so "hover fMain bPlay shift" cannot be read.
        const bool shift = where.size() > 1 && where.back() == "shift" && (command == "click" || command == "press");
        if (shift) where.pop_back();
        const QString window = QString::fromStdString(words[1]);
        QPoint at;
        // Two numbers are window coordinates and need no lookup; two words that are not both
        // numbers match neither form and cannot be read.
        if (where.size() == 2 && Number(where[0], a) && Number(where[1], b)) {
            at = QPoint(static_cast<int>(a), static_cast<int>(b));
        } else if (where.size() == 1 || (where.size() == 3 && where[0] == "cell")) {
            std::optional<QPoint> named;
            if (named_point) named = named_point(window, where);
            if (!named) {
                std::string name = where[0];
                for (std::size_t i = 1; i < where.size(); ++i) name += " " + where[i];
                return "nothing called " + name + " in " + words[1];
            }
            at = *named;
        } else {
            return "cannot read: " + raw;
        }
        // A held button allows only move and release, and those two need one held, so a gesture
        // runs press, moves, release.
        const bool held_moves = command == "move" || command == "release";
        if (held_moves && !desktop_.ButtonHeld()) return command + ": no button is held (press first)";
        if (!held_moves && desktop_.ButtonHeld()) return command + ": the button is held (release first)";
        const int x = at.x(), y = at.y();
        const bool found = command == "click"      ? desktop_.Click(window, x, y, shift)
                           : command == "dblclick" ? desktop_.DoubleClick(window, x, y)
                           : command == "hover"    ? desktop_.Hover(window, x, y)
                           : command == "press"    ? desktop_.Press(window, x, y, shift)
                           : command == "move"     ? desktop_.MoveHeld(window, x, y)
                                                   : desktop_.Release(window, x, y);
        if (!found) return "no window " + words[1] + " on the screen";
        clock_.RunDue();
    } else if (command == "key" && args == 1) {
        const auto key = KeyNamed(words[1]);
        if (!key) return "unknown key " + words[1];
        desktop_.Key(*key);
        clock_.RunDue();
    } else if (command == "clipboard") {
        // The rest of the line as it stands; \n is a line break.
        const std::size_t start = raw.find(command) + command.size();
        // Cut from the raw line so that runs of spaces survive; one separator is skipped, and a
        // bare "clipboard" sets empty text.
        std::string text = start < raw.size() ? raw.substr(start + 1) : std::string();
        for (std::size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
        desktop_.SetClipboard(QString::fromStdString(text));
    } else if (command == "drop-file" && args >= 4 && Number(words[2], a) && Number(words[3], b)) {
        const std::string path = raw.substr(raw.find(words[4], raw.find(words[3]) + words[3].size()));
        if (!desktop_.DropFile(QString::fromStdString(words[1]), static_cast<int>(a), static_cast<int>(b), path)) {
            return "no window " + words[1] + " on the screen";
        }
        clock_.RunDue();
    } else if ((command == "open-file" || command == "save-file") && args >= 1) {
        const std::string path = raw.substr(raw.find(words[1]));
        std::optional<std::string> answer;
        if (path != "cancel") answer = path;
        if (command == "open-file")
            desktop_.AnswerOpen(answer);
        else
            desktop_.AnswerSave(answer);
    } else if (command == "escape-search" && args == 0) {
        // Escape, pressed while the next search runs.
        clock_.stop_next_work = true;
    } else if ((command == "activate" || command == "deactivate") && args == 0) {
        desktop_.SetActive(command == "activate");
        clock_.RunDue();
    } else if (command == "scale" && args == 1) {
        char* end = nullptr;
        const double ratio = std::strtod(words[1].c_str(), &end);
        // Text left after the number, a value out of range and "nan", which fails both
        // comparisons, are all refused.
        if (end == nullptr || *end != '\0' || !(ratio >= 1.0 && ratio <= 4.0))
            return "scale takes a number from 1 to 4";
        desktop_.SetPixelRatio(ratio);
        clock_.RunDue();
    } else if (command == "shot" && args == 1) {
        if (!desktop_.Compose().save(QString::fromStdString(words[1]), "PNG")) {
            return "cannot write " + words[1];
        }
        Line("shot " + words[1]);
    } else if (command == "console" && args == 0) {
        Line("--- console");
        // The text goes straight to the stream, without a time in front, closed by "---"; with no
        // console_text set the block is empty.
        if (out_) *out_ << (console_text ? console_text().toStdString() : std::string()) << "\n---\n";
    } else if (command == "trace" && args == 1 && (words[1] == "on" || words[1] == "off")) {
        trace_ = words[1] == "on";
    } else {
        return "cannot read: " + raw;
    }
    return {};
}

int StageSession::RunScript(std::istream& script, std::ostream& errors)
{
    std::string line;
    int number = 0;
    // Ended is asked before reading, so once the program has quit the rest of the script is
    // ignored and the result is still 0.
    while (!Ended() && std::getline(script, line)) {
        ++number;
        // A script with CRLF line ends leaves a carriage return here, which would otherwise end up
        // in clipboard text and file paths.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string error = RunCommand(line);
        if (!error.empty()) {
            errors << "script line " << number << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
}
