// SPDX-License-Identifier: GPL-3.0-or-later
// The monkey soak: a long stretch of random but seeded use of the whole
// program on the stage, checked after every action. The monkey clicks and
// double-clicks anywhere (never on OFF, never a double click on the eye),
// presses keys, picks palette numbers, drops them, and uses New, Load (of
// good, bad and missing files), Save (to good and impossible places) and
// Ignation on the puzzles it made. After every action: no error report, the
// model holds exactly the digits the grid shows, every window's saved
// backgrounds stay within their bounds, only the program's windows are
// alive (and no drop window once all is quiet), and over the run the heap
// stays flat.
//
//   VANTREL_SOAK_MINUTES   simulated minutes of use (default 60)
//   VANTREL_SOAK_SEED      the monkey's seed (default 1); a failure names it
//   VANTREL_SOAK_LOG       1: print every action as it is done; 2: and the
//                          program's transcript
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "console/display.h"
#include "imaging/layered_image.h"
#include "stage/stage_session.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/main_form.h"
#include "windows/named_points.h"
#include "windows/number_buttons.h"
#include "windows/program.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif

namespace {

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::strtoull(text, nullptr, 10);
}

// Reads the transcript line by line as it is written, keeping only what the
// checks need: the first error report, the dialogs shown and the last lines.
class TranscriptWatch : public std::streambuf {
public:
    std::string report; // the first "report:" line
    int open_dialogs = 0;
    int save_dialogs = 0;
    std::deque<std::string> last; // the last lines, for a failure
    bool echo = false;            // print every line too

protected:
    int overflow(int ch) override
    {
        if (ch == traits_type::eof()) return 0;
        if (ch != '\n') {
            line_ += static_cast<char>(ch);
            return ch;
        }
        const auto text = line_.substr(std::min(line_.find("] ") + 2, line_.size()));
        if (report.empty() && text.rfind("report:", 0) == 0) report = line_;
        open_dialogs += text.rfind("open dialog:", 0) == 0;
        save_dialogs += text.rfind("save dialog:", 0) == 0;
        last.push_back(line_);
        if (last.size() > 40) last.pop_front();
        if (echo) std::cout << line_ << "\n";
        line_.clear();
        return ch;
    }

private:
    std::string line_;
};

using Digits = std::array<int, 81>;

// The solved grid every puzzle of the monkey is shuffled from.
constexpr int Base[9][9] = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {4, 5, 6, 7, 8, 9, 1, 2, 3}, {7, 8, 9, 1, 2, 3, 4, 5, 6},
                            {2, 1, 4, 3, 6, 5, 8, 9, 7}, {3, 6, 5, 8, 9, 7, 2, 1, 4}, {8, 9, 7, 2, 1, 4, 3, 6, 5},
                            {5, 3, 1, 6, 4, 2, 9, 7, 8}, {6, 4, 2, 9, 7, 8, 5, 3, 1}, {9, 7, 8, 5, 3, 1, 6, 4, 2}};

bool Fits(const Digits& grid, int cell, int digit)
{
    const int c = cell % 9, r = cell / 9;
    for (int i = 0; i < 9; ++i) {
        const int bc = (c / 3) * 3 + i % 3, br = (r / 3) * 3 + i / 3;
        if ((i != c && grid[r * 9 + i] == digit) || (i != r && grid[i * 9 + c] == digit) ||
            ((bc != c || br != r) && grid[br * 9 + bc] == digit)) {
            return false;
        }
    }
    return true;
}

// Whether the program's search (row-major, digits ascending) ends within
// `budget` placements on this grid: the search runs on the user-interface
// thread to its end, and some grids keep it busy for longer than any soak.
bool SearchEndsWithin(Digits grid, std::int64_t budget)
{
    std::vector<int> empty;
    for (int i = 0; i < 81; ++i) {
        if (grid[i] == 0) empty.push_back(i);
    }
    std::size_t k = 0;
    int from = 1;
    while (k < empty.size()) {
        int d = from;
        while (d <= 9 && !Fits(grid, empty[k], d)) ++d;
        if (d <= 9) {
            if (--budget < 0) return false;
            grid[empty[k++]] = d;
            from = 1;
        } else if (k == 0) {
            return true; // exhausted: no completion
        } else {
            --k;
            from = grid[empty[k]] + 1;
            grid[empty[k]] = 0;
        }
    }
    return true;
}

// Saved backgrounds each window may hold at most: the palette keeps its
// sockets and its cover, the door its closed look while its lights run, the
// main window its composed picture and, while fading out, the satellites.
const std::map<QString, std::size_t> StackBounds = {
    {"fMain", 2}, {"fNumberButtons", 2}, {"fCommandButtons", 1}, {"fDoor", 1}, {"fHAL", 0}};

// A drop window lives about a second, so quick clicks overlap a few; more
// than this while things move means they are not going away.
constexpr int MaxDropWindows = 16;

class Monkey {
public:
    Monkey(std::uint64_t seed, double minutes) : rng_(seed), seed_(seed), minutes_(minutes), out_(&watch_)
    {
        session_.SetTranscript(&out_);
        session_.named_point = NamedPoint; // `click fMain bPlay`
        verbose_ = EnvNumber("VANTREL_SOAK_LOG", 0) != 0;
        watch_.echo = EnvNumber("VANTREL_SOAK_LOG", 0) > 1;
    }

    void Run()
    {
        ASSERT_TRUE(dir_.isValid());
        MakeFiles();
        program_ = std::make_unique<Program>(static_cast<std::uint32_t>(seed_));
        session_.Clock().RunDue();
        Settle();
        for (const auto& [name, shown] : session_.Desktop().WindowList()) windows_.insert(name);
        ASSERT_EQ(windows_.size(), 6u) << "the six windows at the start";
        Act("click fMain bPlay", "PLAY");
        Settle();
        ASSERT_TRUE(Check("after opening"));

        heap_start_ = Now();
        const double end = heap_start_ + minutes_ * 60000.0;
        const auto started = std::chrono::steady_clock::now();
        while (Now() < end) {
            ++action_;
            const std::string what = Step();
            if (!Check(what)) return;
            if (action_ % 50 == 0) {
                Settle();
                if (!Check(what + ", then all quiet")) return;
                SampleHeap();
            }
        }
        Settle();
        if (!Check("at the end, all quiet")) return;
        SampleHeap();
        CheckHeapFlat();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::cout << "monkey soak, seed " << seed_ << ": " << action_ << " actions over " << minutes_
                  << " simulated minutes in " << seconds << " s; " << loads_ << " loads, " << saves_ << " saves, "
                  << solves_ << " solves, " << drops_ << " cell clicks with a number chosen; deepest stacks:";
        for (const auto& [name, depth] : deepest_) std::cout << " " << name << " " << depth;
        std::cout << "; at most " << most_drops_ << " drop windows at once" << std::endl;
    }

    ~Monkey() { program_.reset(); }

private:
    double Now() { return session_.Clock().Now(); }
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <class T> const T& Pick(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(Uniform(0, static_cast<int>(items.size()) - 1))];
    }

    void Settle() { session_.Clock().RunUntilQuiet(120000, session_.busy); }

    void Act(const std::string& line, const std::string& why = {})
    {
        if (verbose_)
            std::cout << "#" << action_ << " [" << static_cast<long long>(Now()) << "] " << line
                      << (why.empty() ? "" : "  (" + why + ")") << std::endl;
        const std::string error = session_.RunCommand(line);
        if (!error.empty()) ADD_FAILURE() << "stage: " << error;
    }

    // ------------------------------------------------------------ the files

    std::string Path(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    void WriteFile(const std::string& name, const std::string& text)
    {
        QFile file(QString::fromStdString(Path(name)));
        if (file.open(QIODevice::WriteOnly)) file.write(text.data(), static_cast<qint64>(text.size()));
    }
    static std::string Text(const Digits& grid, const char* end = "\r\n")
    {
        std::string text;
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 9; ++c) text += static_cast<char>('0' + grid[r * 9 + c]);
            text += end;
        }
        return text;
    }
    // A solved grid shuffled by digits, rows and columns within their bands,
    // and the bands themselves.
    Digits Shuffled()
    {
        std::array<int, 10> digit{};
        std::array<int, 9> order{1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::shuffle(order.begin(), order.end(), rng_);
        for (int d = 1; d <= 9; ++d) digit[d] = order[d - 1];
        auto lines = [&] {
            std::array<int, 3> bands{0, 1, 2};
            std::shuffle(bands.begin(), bands.end(), rng_);
            std::array<int, 9> map{};
            for (int b = 0; b < 3; ++b) {
                std::array<int, 3> in{0, 1, 2};
                std::shuffle(in.begin(), in.end(), rng_);
                for (int i = 0; i < 3; ++i) map[b * 3 + i] = bands[b] * 3 + in[i];
            }
            return map;
        };
        const auto rows = lines(), cols = lines();
        Digits grid{};
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 9; ++c) grid[r * 9 + c] = digit[Base[rows[r]][cols[c]]];
        }
        return grid;
    }
    void MakeFiles()
    {
        const char* ends[] = {"\r\n", "\n", "\r"};
        for (int i = 0; i < 12; ++i) {
            Digits grid = Shuffled();
            const int givens = Uniform(20, 60);
            std::vector<int> cells(81);
            for (int k = 0; k < 81; ++k) cells[k] = k;
            std::shuffle(cells.begin(), cells.end(), rng_);
            for (int k = givens; k < 81; ++k) grid[cells[k]] = 0;
            if (i % 4 == 3) {
                // A given that the rules allow but no completion does.
                for (int k = givens; k < 81; ++k) {
                    const int cell = cells[k];
                    const int d = Uniform(1, 9);
                    if (Fits(grid, cell, d)) {
                        grid[cell] = d;
                        break;
                    }
                }
            }
            const std::string name = "puzzle" + std::to_string(i) + ".txt";
            WriteFile(name, Text(grid, ends[i % 3]));
            good_.push_back(Path(name));
        }
        std::string conflict = Text(Shuffled());
        conflict[1] = conflict[0]; // still digits, now twice in the first row
        WriteFile("conflict.txt", conflict);
        WriteFile("garbage.txt", "not a grid\r\n\x01\x02\xff");
        WriteFile("ten.txt", Text(Digits{}) + "000000000\r\n");
        WriteFile("empty.txt", "");
        QDir(dir_.path()).mkdir("folder");
        bad_ = {Path("conflict.txt"), Path("garbage.txt"), Path("ten.txt"),
                Path("empty.txt"),    Path("folder"),      Path("missing.txt")};
    }

    // ------------------------------------------------------------ the actions

    QRect Screen(const TfLayeredForm& form, const QRect& client) const
    {
        return client.translated(form.BoundsRect().topLeft());
    }
    QRect OffOnScreen() const { return Screen(*fMain, fMain->bOff->BoundsRect()); }
    QRect IgnationOnScreen() const { return Screen(*fCommandButtons, fCommandButtons->bIgnation->BoundsRect()); }

    Digits GridDigits() const
    {
        Digits grid{};
        for (int i = 0; i < 81; ++i) grid[i] = fMain->Sudoku().GetCell(i % 9, i / 9);
        return grid;
    }
    // Ignation only where the search surely ends soon.
    bool MaySolve() const { return SearchEndsWithin(GridDigits(), 3'000'000); }

    // A click (or double click) at a client point of `window`, unless the
    // screen point would switch the program off, end it, or start a search
    // that might not end.
    std::string Click(const std::string& command, const std::string& window, int x, int y)
    {
        QPoint at(x, y);
        if (window == "fDisplay")
            at += fDisplay->Position();
        else if (window == "fMain")
            at += fMain->BoundsRect().topLeft();
        else if (window == "fNumberButtons")
            at += fNumberButtons->BoundsRect().topLeft();
        else if (window == "fCommandButtons")
            at += fCommandButtons->BoundsRect().topLeft();
        else if (window == "fDoor")
            at += fDoor->BoundsRect().topLeft();
        else if (window == "fHAL")
            at += fHAL->BoundsRect().topLeft();
        if (OffOnScreen().adjusted(-2, -2, 2, 2).contains(at)) return "skipped: OFF";
        if (command == "dblclick" && fHAL->BoundsRect().contains(at)) return "skipped: the eye";
        if (IgnationOnScreen().contains(at) && !MaySolve()) return "skipped: a search too long";
        const std::string line = command + " " + window + " " + std::to_string(x) + " " + std::to_string(y);
        Act(line);
        return line;
    }

    std::string ChooseNumber()
    {
        static const int left[] = {20, 53, 85, 118, 150, 182, 215, 247, 280, 320};
        return Click("click", "fNumberButtons", left[Uniform(0, 9)] + Uniform(3, 27), Uniform(21, 45));
    }
    std::string ClickCell(const char* command)
    {
        drops_ += fMain->SelectedNumber != 0;
        return Click(command, "fMain", 106 + 30 * Uniform(0, 8) + Uniform(2, 28),
                     74 + 30 * Uniform(0, 8) + Uniform(2, 28));
    }
    std::string Command(int index) // Load, Save, New, Ignation
    {
        return Click("click", "fCommandButtons", 12 + 52 * index + Uniform(3, 47), 18 + Uniform(3, 31));
    }
    std::string AnywhereOn(const char* command)
    {
        struct Target {
            const char* name;
            QSize size;
        };
        const std::vector<Target> targets = {{"fMain", {fMain->Width(), fMain->Height()}},
                                             {"fNumberButtons", {fNumberButtons->Width(), fNumberButtons->Height()}},
                                             {"fCommandButtons", {fCommandButtons->Width(), fCommandButtons->Height()}},
                                             {"fDoor", {fDoor->Width(), fDoor->Height()}},
                                             {"fDisplay", fDisplay->Size()},
                                             {"fHAL", {fHAL->Width(), fHAL->Height()}}};
        const Target& t = Pick(targets);
        return Click(command, t.name, Uniform(0, t.size.width() - 1), Uniform(0, t.size.height() - 1));
    }
    std::string Load()
    {
        // An answer is queued only when none waits from a click that showed
        // no dialog, so that answers never pile up.
        if (queued_open_ <= watch_.open_dialogs) {
            const int kind = Uniform(0, 9);
            std::string answer = kind < 5 ? Pick(good_) : kind < 8 ? Pick(bad_) : "cancel";
            if (kind == 4 && !saved_.empty()) answer = Pick(saved_);
            Act("open-file " + answer);
            ++queued_open_;
        }
        ++loads_;
        return Command(0);
    }
    std::string Save()
    {
        if (queued_save_ <= watch_.save_dialogs) {
            const int kind = Uniform(0, 9);
            std::string answer;
            if (kind < 5) {
                answer = Path("saved" + std::to_string(Uniform(0, 2)) + ".txt");
                if (std::find(saved_.begin(), saved_.end(), answer) == saved_.end()) saved_.push_back(answer);
            } else if (kind < 7) {
                answer = Path("missing-folder/grid.txt");
            } else if (kind < 9) {
                answer = Path("folder");
            } else {
                answer = "cancel";
            }
            Act("save-file " + answer);
            ++queued_save_;
        }
        ++saves_;
        return Command(1);
    }
    std::string Key()
    {
        static const std::vector<std::string> keys = {"Left", "Right", "Up",     "Down",   "Left",   "Right", "Up",
                                                      "Down", "Tab",   "Return", "Escape", "Delete", "5",     "x"};
        const std::string line = "key " + Pick(keys);
        Act(line);
        return line;
    }

    // One action and the wait after it; returns what it did.
    std::string Step()
    {
        std::string what;
        const int roll = Uniform(0, 99);
        if (roll < 14)
            what = ChooseNumber();
        else if (roll < 34)
            what = ClickCell("click");
        else if (roll < 37)
            what = ClickCell("dblclick");
        else if (roll < 47)
            what = AnywhereOn("click");
        else if (roll < 51)
            what = AnywhereOn("dblclick");
        else if (roll < 55) {
            what = "hover";
            Act("hover fMain " + std::to_string(Uniform(0, 699)) + " " + std::to_string(Uniform(0, 504)));
        } else if (roll < 63)
            what = Key();
        else if (roll < 67)
            what = Command(2); // New
        else if (roll < 74)
            what = Load();
        else if (roll < 79)
            what = Save();
        else if (roll < 86) {
            if (MaySolve()) {
                ++solves_;
                what = Command(3);
            } else {
                what = "skipped: Ignation on a grid whose search may not end";
            }
        } else if (roll < 87)
            what = Click("click", "fMain", 40, 163); // PLAY: controls off or on again
        else if (roll < 89) {
            what = Chance(0.5) ? "activate" : "deactivate";
            Act(what);
        } else {
            what = "wait";
        }
        // The pause before the next action: mostly short, sometimes until
        // everything is quiet.
        const int pause = Uniform(0, 99);
        if (pause < 60)
            Act("wait " + std::to_string(Uniform(0, 500)));
        else if (pause < 90)
            Act("wait " + std::to_string(Uniform(500, 4000)));
        else
            Settle();
        return what;
    }

    // ------------------------------------------------------------ the checks

    bool Fail(const std::string& what, const std::string& problem)
    {
        std::ostringstream last;
        for (const std::string& line : watch_.last) last << "  " << line << "\n";
        ADD_FAILURE() << "monkey soak, seed " << seed_ << ", action " << action_ << " (" << what << ") at "
                      << static_cast<long long>(Now()) << " ms: " << problem << "\n"
                      << "replay: VANTREL_SOAK_SEED=" << seed_ << " VANTREL_SOAK_MINUTES=" << minutes_
                      << " VANTREL_SOAK_LOG=1 soak_tests\nlast transcript lines:\n"
                      << last.str();
        return false;
    }

    bool Check(const std::string& what)
    {
        out_.flush();
        if (!watch_.report.empty()) return Fail(what, "error report: " + watch_.report);
        if (session_.Ended()) return Fail(what, "the program ended");
        for (int i = 0; i < 81; ++i) {
            const int digit = fMain->Sudoku().GetCell(i % 9, i / 9);
            const std::string& text = fMain->Grid.texts[i];
            if (text != (digit == 0 ? std::string() : std::to_string(digit))) {
                return Fail(what, "cell " + std::to_string(i % 9) + "," + std::to_string(i / 9) + " shows \"" + text +
                                      "\" but the model holds " + std::to_string(digit));
            }
        }
        const std::pair<const char*, const TfLayeredForm*> forms[] = {{"fMain", fMain},
                                                                      {"fNumberButtons", fNumberButtons},
                                                                      {"fCommandButtons", fCommandButtons},
                                                                      {"fDoor", fDoor},
                                                                      {"fHAL", fHAL}};
        for (const auto& [name, form] : forms) {
            const std::size_t depth = form->Image->StackDepth();
            deepest_[name] = std::max(deepest_[name], depth);
            if (depth > StackBounds.at(name)) {
                return Fail(what, std::string(name) + " holds " + std::to_string(depth) + " saved backgrounds");
            }
        }
        int drops = 0;
        std::set<QString> seen;
        for (const auto& [name, shown] : session_.Desktop().WindowList()) {
            if (name == "fDropNumber") {
                ++drops;
            } else if (!windows_.count(name) || !seen.insert(name).second) {
                return Fail(what, "a window that should not be there: " + name.toStdString());
            }
        }
        if (seen.size() != windows_.size()) return Fail(what, "a window of the program is gone");
        const bool quiet = what.find("all quiet") != std::string::npos;
        most_drops_ = std::max(most_drops_, drops);
        if (drops > (quiet ? 0 : MaxDropWindows)) {
            return Fail(what, std::to_string(drops) + " drop windows alive" + (quiet ? " with nothing moving" : ""));
        }
        return !testing::Test::HasFailure() || Fail(what, "see above");
    }

    // Heap in use at quiet moments; after the first fifth of the run (the
    // caches of fonts, images and sounds filling) it must stay flat. Only the
    // highest figure of each stretch is kept: a growing list of samples would
    // be the very growth it looks for.
    void SampleHeap()
    {
#ifndef SOAK_UNDER_ASAN
        const struct mallinfo2 info = mallinfo2();
        const std::size_t bytes = info.uordblks + info.hblkhd;
        const double at = (Now() - heap_start_) / (minutes_ * 60000.0);
        if (at >= 0.2 && at <= 0.4) heap_early_ = std::max(heap_early_, bytes);
        if (at >= 0.8) heap_late_ = std::max(heap_late_, bytes);
        ++heap_samples_;
#endif
    }
    void CheckHeapFlat()
    {
        if (heap_samples_ < 10 || heap_early_ == 0 || heap_late_ == 0) return; // too short a run to tell
        constexpr std::size_t Slack = 256u << 10;                              // eight times what a sound run wavers by
        EXPECT_LE(heap_late_, heap_early_ + Slack) << "monkey soak, seed " << seed_ << ": the heap grew from "
                                                   << heap_early_ << " to " << heap_late_ << " bytes";
        std::cout << "heap in use: " << heap_early_ / 1024 << " KiB early, " << heap_late_ / 1024 << " KiB late"
                  << std::endl;
    }

    std::mt19937_64 rng_;
    std::uint64_t seed_;
    double minutes_;
    TranscriptWatch watch_;
    std::ostream out_;
    StageSession session_;
    std::unique_ptr<Program> program_;
    QTemporaryDir dir_;
    std::set<QString> windows_;
    std::vector<std::string> good_, bad_, saved_;
    double heap_start_ = 0;
    std::size_t heap_early_ = 0, heap_late_ = 0;
    int heap_samples_ = 0;
    int action_ = 0;
    int queued_open_ = 0, queued_save_ = 0;
    int loads_ = 0, saves_ = 0, solves_ = 0, drops_ = 0, most_drops_ = 0;
    std::map<std::string, std::size_t> deepest_;
    bool verbose_ = false;
};

} // namespace

TEST(MonkeySoak, RandomUseLeavesTheProgramWhole)
{
    const std::uint64_t seed = EnvNumber("VANTREL_SOAK_SEED", 1);
    const double minutes = static_cast<double>(EnvNumber("VANTREL_SOAK_MINUTES", 60));
    RecordProperty("seed", std::to_string(seed));
    Monkey monkey(seed, minutes);
    monkey.Run();
}
