// SPDX-License-Identifier: GPL-3.0-or-later
// Quick hands on the whole program: rows of a puzzle typed as fast as a
// person types them, and Ignation pressed at once. The console keeps up
// with the keys, loses no line, and the report of the solve stays whole on
// the screen.
#include <string>
#include <vector>

#include "console/display.h"
#include "stage_kit.h"
#include "windows/main_form.h"
#include "windows/number_buttons.h"

class FastTyping : public ProgramStage {
protected:
    FastTyping() : ProgramStage(true) { }
    void SetUp() override
    {
        Settle(20000);
        ClickPlay();
        Settle(30000);
        ASSERT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Active);
    }
    // A key, then `ms` of the clock with the console watched.
    void Key(const std::string& key, double ms)
    {
        Run("key " + key);
        Advance(ms);
    }
    int LinesStartingWith(const std::string& start, std::size_t from) const
    {
        int n = 0;
        for (const std::string& line : ConsoleLinesSince(from)) n += line.rfind(start, 0) == 0;
        return n;
    }
};

TEST_F(FastTyping, TheConsoleKeepsUpWithTheKeysAndTheReportStaysWhole)
{
    // The first rows of a solved grid, typed in a snake, a key every 120 ms
    // (some 70 keys in 8.5 s): each move lands in the row or the column of
    // the digit just typed, so it places nothing.
    const std::vector<std::string> rows{"234678591", "567319482", "189452367", "452793816"};
    const std::size_t lines = ConsoleLines().size();
    const Mark from = Here();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool leftwards = r % 2 == 1;
        for (int i = 0; i < 9; ++i) {
            const int col = leftwards ? 8 - i : i;
            Key(std::string(1, rows[r][static_cast<std::size_t>(col)]), 120);
            if (i < 8) Key(leftwards ? "Left" : "Right", 120);
        }
        if (r + 1 < rows.size()) Key("Down", 120);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int col = 0; col < 9; ++col) {
            ASSERT_EQ(fMain->Grid.Cells(col, static_cast<int>(r)), std::string(1, rows[r][col])) << col << "," << r;
        }
    }

    // Ignation while the last drops still play and their lines wait: the
    // console begins the solve's line within about two seconds.
    Click(Ignation);
    const double pressed = Now();
    ASSERT_TRUE(RunUntil([] { return fDisplay->VisibleText().contains(QStringLiteral("Starting resolution\n")); },
                         TfDisplay::CatchUpTime + 1500, 5));
    EXPECT_LE(Now() - pressed, TfDisplay::CatchUpTime + 20 * TfDisplay::TypingInterval + 100);

    // Every drop's outcome has its line, whole.
    Settle();
    EXPECT_EQ(LinesStartingWith("Dropping N\u00b0", lines),
              CountSounds("EXPLOSION", from) + CountSounds("PLOUF", from));

    // The report shows whole, and stays while nothing else happens.
    const std::string report = ConsoleText();
    for (const char* line : {"SetValues count : ", "Processing time : ", "Information completed\n"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << " in:\n" << report;
    }
    Advance(10000);
    EXPECT_EQ(ConsoleText(), report);
}
