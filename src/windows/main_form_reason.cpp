// SPDX-License-Identifier: GPL-3.0-or-later
// The console reasons aloud: a hint in three presses, the verdict on the
// grid, and new puzzles made to order. The work runs beside the windows
// (Scheduler::RunInBackground) and its answer is shown only if the grid is
// still the one it was asked about.
#include "windows/main_form.h"

#include <QString>
#include <cctype>
#include <memory>

#include "console/display.h"
#include "console/texts.h"
#include "platform/scheduler.h"
#include "solver/fast_solver.h"
#include "solver/logic_generator.h"
#include "solver/logic_solver.h"

namespace {

QString Words(const std::string& text)
{
    return QString::fromStdString(text);
}

// "Medium (420), hardest: Naked pair", as vantrel-solve --rate says it.
QString LevelWords(const Rating& rating)
{
    const char* hardest = rating.steps > 0 ? InfoOf(rating.hardest).name : "none";
    return QStringLiteral("%1 (%2), hardest: %3")
        .arg(QString::fromLatin1(LevelName(rating.level)), QString::number(rating.score), QString::fromLatin1(hardest));
}

} // namespace

bool TfMain::ReasonsAllowed() const
{
    return GridTakesInput() && ControlsOn();
}

void TfMain::ShowHint()
{
    const GridDigits grid = GridDigitsMeant();
    if (hint_ && hint_->grid != grid) hint_.reset(); // the grid changed: start over
    if (hint_) {
        ShowHintStage();
        return;
    }
    if (hint_asked_) return; // the answer is on its way
    hint_asked_ = true;
    auto answer = std::make_shared<LogicSolve>();
    platform::TheScheduler().RunInBackground([grid, answer] { *answer = NextPlacement(grid); },
                                             [this, alive = std::weak_ptr<int>(lifetime_), grid, answer] {
                                                 if (alive.expired()) return;
                                                 hint_asked_ = false;
                                                 if (GridDigitsMeant() != grid) return; // asked of another grid
                                                 hint_ = Hint{grid, std::move(*answer), 0};
                                                 ShowHintStage();
                                             });
}

void TfMain::ShowHintStage()
{
    Hint& hint = *hint_;
    const LogicSolve& solve = hint.solve;
    if (solve.verdict != Verdict::Unique || solve.steps.empty()) {
        console::PrintLine(Text(solve.verdict == Verdict::NoSolution ? "NoHintNoSolution"
                                : solve.verdict == Verdict::Multiple ? "NoHintSeveral"
                                                                     : "NoHintFull"));
        hint_.reset();
        return;
    }
    const LogicStep& placing = solve.steps.back();
    switch (hint.presses++) {
    case 0: {
        // The hardest technique on the way to the next digit.
        Technique needed = placing.technique;
        for (const LogicStep& step : solve.steps) needed = std::max(needed, step.technique);
        console::PrintLine(Text("HintTechnique", QString::fromLatin1(InfoOf(needed).name)));
        break;
    }
    case 1:
        for (std::size_t i = 0; i + 1 < solve.steps.size(); ++i) console::PrintLine(Words(solve.steps[i].text));
        if (solve.steps.size() > 1) {
            std::string then = placing.text;
            if (!then.empty()) then[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(then[0])));
            console::PrintLine(Text("HintAfter", Words(then)));
        } else {
            console::PrintLine(Words(placing.text));
        }
        break;
    default: {
        // The digit drops as a click on its cell would drop it.
        const Candidate place = placing.placements.front();
        const int col = place.cell % 9, row = place.cell / 9;
        Grid.Col = col;
        Grid.Row = row;
        Grid.Anchor = QPoint(col, row);
        Grid.Selection = QRect(col, row, 1, 1);
        hint_.reset();
        DropOnCell(col, row, place.digit, true);
        break;
    }
    }
}

void TfMain::ShowVerdict()
{
    const GridDigits grid = GridDigitsMeant();
    struct Answer {
        FastResult count;
        Rating rating;
    };
    auto answer = std::make_shared<Answer>();
    platform::TheScheduler().RunInBackground(
        [grid, answer] {
            answer->count = SolveFast(grid, 2);
            if (answer->count.verdict == Verdict::Unique) answer->rating = Rate(grid);
        },
        [this, alive = std::weak_ptr<int>(lifetime_), grid, answer] {
            if (alive.expired() || GridDigitsMeant() != grid) return; // gone, or asked of another grid
            const Verdict verdict = answer->count.verdict;
            console::PrintLine(Text(verdict == Verdict::Unique     ? "SolutionsOne"
                                    : verdict == Verdict::Multiple ? "SolutionsSeveral"
                                                                   : "SolutionsNone"));
            if (verdict == Verdict::Unique) console::PrintLine(Text("Level", LevelWords(answer->rating)));
        });
}

void TfMain::MakePuzzle(std::optional<int> level)
{
    if (!OpenAllowed() || making_puzzle_) return;
    if (level) puzzle_level_ = *level;
    const auto wanted = static_cast<LogicLevel>(puzzle_level_);
    const std::uint64_t seed = puzzle_seeds_.Next();
    making_puzzle_ = true;
    console::PrintLine(Text("MakingPuzzle", QString::fromLatin1(LevelName(wanted))));
    struct Made {
        GridDigits puzzle{};
        Rating rating;
    };
    auto made = std::make_shared<Made>();
    platform::TheScheduler().RunInBackground(
        [seed, wanted, made] {
            made->puzzle = GeneratePuzzle(seed, wanted, false).value_or(GridDigits{});
            made->rating = Rate(made->puzzle);
        },
        [this, alive = std::weak_ptr<int>(lifetime_), made] {
            if (alive.expired()) return;
            making_puzzle_ = false;
            if (!OpenAllowed()) return; // the console was closed meanwhile
            // Drawn as Open draws a file, and taken back by undo as one.
            ChangeWholeGrid([&] {
                NewGrid();
                DrawWholeGrid(made->puzzle);
                Image->Update();
            });
            console::PrintLine(Text("Level", LevelWords(made->rating)));
        });
}
