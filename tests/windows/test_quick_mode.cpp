// SPDX-License-Identifier: GPL-3.0-or-later
// The quick choreography (vantrel --quick) on the stage: one whole session,
// the start, PLAY, a dropped 5, the solve's reveal and OFF to the end, run as
// the windows' tables have it and run quick, side by side. Quick, the
// console rests on the same pictures in the same states, every sequence
// keeps its order, its last step and its end with a few steps, the main
// window never shakes, and the waits are shorter.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/display.h"
#include "render/choreography.h"
#include "stage/stage_session.h"
#include "stage_kit.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/drop_number.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/main_form.h"
#include "windows/named_points.h"
#include "windows/number_buttons.h"
#include "windows/program.h"

namespace {

// What the console shows once an action of the session has come to rest.
struct Rest {
    std::string action;
    QImage screen;
    std::string state; // the grid, the door, the panels, the buttons and the console's text
    double took = 0;   // ms from the action to the end of the last sequence it caused
};

// One run of a sequence, from its begin to its end.
struct SequenceRun {
    std::string window;
    std::uint8_t id;
    int count;
    double begun, ended;
};

struct Session {
    std::vector<Rest> rests;
    std::vector<TraceRecord> trace;
    std::vector<std::string> sounds;
    std::vector<QPoint> main_places; // the main window's place every 2 ms of the drop
    double end = 0;                  // the program's end
    bool ended = false;
};

std::string StateText()
{
    std::ostringstream state;
    for (const std::string& text : fMain->Grid.texts) state << (text.empty() ? "0" : text);
    state << " door " << fDoor->Opened << " palette " << static_cast<int>(fNumberButtons->State()) << " buttons";
    for (const TfLayeredForm* form :
         {static_cast<const TfLayeredForm*>(fMain), static_cast<const TfLayeredForm*>(fNumberButtons),
          static_cast<const TfLayeredForm*>(fCommandButtons)}) {
        for (const auto& button : form->Buttons()) state << button->Enabled() << button->Down();
    }
    state << " console " << fDisplay->VisibleText().toStdString();
    return state.str();
}

// The whole session on a stage of its own, quick or not.
Session RunSession(bool quick)
{
    struct Switch {
        explicit Switch(bool on) { TheChoreography().Quick = on; }
        ~Switch() { TheChoreography().Quick = false; }
    } quick_switch(quick);

    Session run;
    StageSession stage;
    std::ostringstream transcript;
    stage.SetTranscript(&transcript);
    stage.named_point = NamedPoint;
    const auto script = [&](const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream errors;
        EXPECT_EQ(stage.RunScript(in, errors), 0) << errors.str();
    };
    script("trace on");
    auto program = std::make_unique<Program>(0);
    stage.Clock().RunDue();

    const auto act = [&](const std::string& action, const std::string& lines, double limit) {
        const double from = stage.Clock().Now();
        const std::size_t first = stage.Records().size();
        script(lines);
        if (action == "drop") {
            for (double t = from + 2; t < from + 4000; t += 2) {
                stage.Clock().AtTime(t, [&run] { run.main_places.push_back(fMain->BoundsRect().topLeft()); });
            }
        }
        script("until-quiet " + std::to_string(static_cast<long long>(limit)));
        double last_end = from;
        for (std::size_t i = first; i < stage.Records().size(); ++i) {
            if (stage.Records()[i].phase == rpEnd) last_end = stage.Records()[i].t;
        }
        run.rests.push_back({action, stage.Desktop().Compose(), StateText(), last_end - from});
    };
    act("start", "", 20000);
    act("play", "click fMain bPlay", 30000);
    act("drop", "click fNumberButtons bNb5\nclick fMain cell 0 0", 30000);
    act("solve", "click fCommandButtons bIgnation", 30000);
    act("off", "click fMain bOff", 300000);
    run.ended = stage.Ended();
    run.end = stage.Clock().Now();
    run.trace = stage.Records();
    for (const SoundRecord& sound : stage.SoundRecords()) run.sounds.push_back(sound.name);
    program.reset();
    return run;
}

// Every run of every sequence in the trace, in the order they began. Each
// must come whole: its begin, then its steps 1 to Count one after the other,
// then its end (carrying Count + 1, in a byte: 0 after 255 steps). Runs of
// the same Id may overlap; a step goes on the earliest run it continues.
std::vector<SequenceRun> WholeRuns(const std::vector<TraceRecord>& trace)
{
    struct Open {
        std::size_t run;
        int next; // the step it waits for
    };
    std::vector<SequenceRun> runs;
    std::map<std::pair<platform::WindowHandle, std::uint8_t>, std::vector<Open>> open;
    for (const TraceRecord& e : trace) {
        if (e.phase != rpBegin && e.phase != rpStep && e.phase != rpEnd) continue;
        auto& of_id = open[{e.window, e.id}];
        const std::string what = e.window_name + " " + e.name + " at " + std::to_string(e.t);
        if (e.phase == rpBegin) {
            EXPECT_EQ(e.step, 1) << what;
            of_id.push_back({runs.size(), 1});
            runs.push_back({e.window_name, e.id, e.count, e.t, -1});
            continue;
        }
        const auto found = std::find_if(of_id.begin(), of_id.end(), [&](const Open& o) {
            return o.next % 256 == e.step && runs[o.run].count == e.count;
        });
        if (found == of_id.end()) {
            ADD_FAILURE() << "a step or an end of no run: " << what << " step " << e.step << "/" << e.count;
            continue;
        }
        if (e.phase == rpStep) {
            EXPECT_LE(e.step, e.count) << what;
            ++found->next;
        } else {
            EXPECT_EQ(e.step, (e.count + 1) % 256) << "an end before the last step: " << what;
            runs[found->run].ended = e.t;
            of_id.erase(found);
        }
    }
    for (const SequenceRun& run : runs) {
        EXPECT_GE(run.ended, 0) << run.window << " " << int{run.id} << " begun at " << run.begun << " never ended";
    }
    return runs;
}

// What the steps of a window's sequence are, from the window's table.
template <class Form> std::optional<TPace> PaceIn(std::uint8_t id)
{
    for (const auto& sequence : Form::Sequences) {
        if (sequence.Id == id) return sequence.Pace;
    }
    return std::nullopt;
}

TPace PaceOf(const std::string& window, std::uint8_t id)
{
    std::optional<TPace> pace;
    if (window == "fMain") pace = PaceIn<TfMain>(id);
    if (window == "fHAL") pace = PaceIn<TfHAL>(id);
    if (window == "fDoor") pace = PaceIn<TfDoor>(id);
    if (window == "fNumberButtons") pace = PaceIn<TfNumberButtons>(id);
    if (window == "fCommandButtons") pace = PaceIn<TfCommandButtons>(id);
    if (window == "fDropNumber") pace = PaceIn<TfDropNumber>(id);
    EXPECT_TRUE(pace) << window << " has no sequence " << int{id} << " in its table";
    return pace.value_or(TPace::Ramp);
}

class QuickMode : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tabled_ = std::make_unique<Session>(RunSession(false));
        quick_ = std::make_unique<Session>(RunSession(true));
    }
    static void TearDownTestSuite()
    {
        tabled_.reset();
        quick_.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(tabled_->ended && quick_->ended);
        ASSERT_EQ(quick_->rests.size(), tabled_->rests.size());
    }

    static std::unique_ptr<Session> tabled_, quick_;
};

std::unique_ptr<Session> QuickMode::tabled_, QuickMode::quick_;

} // namespace

TEST_F(QuickMode, RestsOnTheSamePicturesAndStates)
{
    for (std::size_t i = 0; i < quick_->rests.size(); ++i) {
        const Rest& tabled = tabled_->rests[i];
        const Rest& quick = quick_->rests[i];
        SCOPED_TRACE(tabled.action);
        EXPECT_EQ(Differences(quick.screen, tabled.screen), 0);
        EXPECT_EQ(quick.state, tabled.state);
    }
    // The solve was revealed: every cell holds a digit.
    EXPECT_EQ(quick_->rests[3].state.substr(0, 81).find('0'), std::string::npos);
}

TEST_F(QuickMode, EverySequenceRunsWholeAndInTheSameOrderWithFewSteps)
{
    const std::vector<SequenceRun> tabled = WholeRuns(tabled_->trace);
    const std::vector<SequenceRun> quick = WholeRuns(quick_->trace);
    // Each window begins the same sequences in the same order.
    const auto begun = [](const std::vector<SequenceRun>& runs) {
        std::map<std::string, std::vector<int>> ids;
        for (const SequenceRun& run : runs) ids[run.window].push_back(run.id);
        return ids;
    };
    ASSERT_EQ(begun(quick), begun(tabled));

    // A run of n steps takes at most QuickSteps of them, one whose steps are
    // each a thing of their own all n.
    std::map<std::string, std::vector<const SequenceRun*>> tabled_of;
    for (const SequenceRun& run : tabled) tabled_of[run.window].push_back(&run);
    std::map<std::string, std::size_t> seen;
    int cut = 0;
    for (const SequenceRun& run : quick) {
        const SequenceRun& before = *tabled_of[run.window][seen[run.window]++];
        SCOPED_TRACE(run.window + " " + std::to_string(run.id) + " begun at " + std::to_string(run.begun));
        const TPace pace = PaceOf(run.window, run.id);
        const int want = pace == TPace::Each ? before.count : std::min<int>(before.count, Choreography::QuickSteps);
        EXPECT_EQ(run.count, want);
        cut += run.count < before.count;
    }
    EXPECT_GT(cut, 10);

    const auto steps = [](const std::vector<TraceRecord>& trace) {
        return std::count_if(trace.begin(), trace.end(), [](const TraceRecord& e) { return e.phase == rpStep; });
    };
    EXPECT_LT(steps(quick_->trace) * 3, steps(tabled_->trace));
}

TEST_F(QuickMode, KeepsEverySoundAndNeverShakesTheMainWindow)
{
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(sorted(quick_->sounds), sorted(tabled_->sounds));
    EXPECT_GT(std::count(quick_->sounds.begin(), quick_->sounds.end(), "EXPLOSION"), 0);

    // Sampled through the drop's explosion: the tabled window shakes, the
    // quick one stays where it is.
    const auto places = [](const std::vector<QPoint>& all) {
        std::vector<QPoint> distinct;
        for (const QPoint& at : all) {
            if (std::find(distinct.begin(), distinct.end(), at) == distinct.end()) distinct.push_back(at);
        }
        return distinct;
    };
    ASSERT_FALSE(quick_->main_places.empty());
    EXPECT_GT(places(tabled_->main_places).size(), 1u);
    EXPECT_EQ(places(quick_->main_places).size(), 1u);
}

TEST_F(QuickMode, WhatAPersonWaitsForIsShorter)
{
    // The start, the opening, the drop and the reveal take at most a third
    // as long, the pauses between phases included (measured: 0.2 s, 2.4 s,
    // 0.4 s and 0.7 s against 4 s, 11.5 s, 1.4 s and 11.1 s); switching off
    // still ends with the song, a little sooner.
    for (std::size_t i = 0; i + 1 < quick_->rests.size(); ++i) {
        SCOPED_TRACE(quick_->rests[i].action);
        EXPECT_LE(quick_->rests[i].took * 3, tabled_->rests[i].took)
            << quick_->rests[i].took << " against " << tabled_->rests[i].took;
    }
    EXPECT_LT(quick_->rests.back().took, tabled_->rests.back().took);
    EXPECT_LT(quick_->end, tabled_->end);
}
