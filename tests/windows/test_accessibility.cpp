// SPDX-License-Identifier: GPL-3.0-or-later
// What the windows tell a screen reader, read on the stage from the items
// they describe: the buttons' names and their lit or dark states, the grid's
// cells with their digits, and the keyboard's focus on the current cell.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "main_window_kit.h"
#include "stage_kit.h"

namespace {

using platform::AccessibleItem;
using platform::AccessibleRole;

std::optional<AccessibleItem> Named(const TfLayeredForm& form, const QString& name)
{
    for (const AccessibleItem& item : form.AccessibleItems()) {
        if (item.name == name) return item;
    }
    return std::nullopt;
}

// The names of a window's buttons, in order.
std::vector<std::string> ButtonNames(const TfLayeredForm& form)
{
    std::vector<std::string> names;
    for (const AccessibleItem& item : form.AccessibleItems()) {
        if (item.role == AccessibleRole::Button) names.push_back(item.name.toStdString());
    }
    return names;
}

// The grid's cells in reading order, after the buttons and the table.
std::vector<AccessibleItem> Cells(const TfMain& main)
{
    std::vector<AccessibleItem> cells;
    for (const AccessibleItem& item : main.AccessibleItems()) {
        if (item.role == AccessibleRole::Cell) cells.push_back(item);
    }
    return cells;
}

} // namespace

class Accessibility : public MainWindow { };

// Every button is named as the person reads it, and is dark until the
// controls light; a palette number chosen reads as pressed.
TEST_F(Accessibility, ButtonsReadTheirNamesAndLight)
{
    EXPECT_EQ(ButtonNames(*fMain), (std::vector<std::string>{"OFF", "Play"}));
    EXPECT_EQ(ButtonNames(*fNumberButtons),
              (std::vector<std::string>{"Number 6", "Number 8", "Number 9", "Number 5", "Number 1", "Number 3",
                                        "Number 2", "Number 4", "Number 7", "Delete"}));
    EXPECT_EQ(ButtonNames(*fCommandButtons), (std::vector<std::string>{"Open", "Save", "New", "Ignation"}));
    EXPECT_EQ(fCommandButtons->AccessibleName(), QStringLiteral("Commands"));
    EXPECT_EQ(fNumberButtons->AccessibleName(), QStringLiteral("Numbers"));

    Start();
    EXPECT_TRUE(Named(*fMain, "Play")->enabled);
    EXPECT_FALSE(Named(*fCommandButtons, "Ignation")->enabled);
    EXPECT_FALSE(Named(*fNumberButtons, "Number 5")->enabled);

    ClickPlay();
    Settle(30000);
    for (const TfLayeredForm* form :
         {static_cast<const TfLayeredForm*>(fNumberButtons), static_cast<const TfLayeredForm*>(fCommandButtons)}) {
        for (const AccessibleItem& item : form->AccessibleItems()) {
            SCOPED_TRACE(item.name.toStdString());
            EXPECT_TRUE(item.enabled);
            EXPECT_FALSE(item.pressed);
            EXPECT_FALSE(item.rect.isEmpty());
        }
    }
    EXPECT_FALSE(Named(*fCommandButtons, "Open")->description.isEmpty());

    Choose(5);
    Settle();
    const AccessibleItem five = *Named(*fNumberButtons, "Number 5");
    EXPECT_TRUE(five.checkable);
    EXPECT_TRUE(five.pressed);
    EXPECT_FALSE(Named(*fNumberButtons, "Number 6")->pressed);
}

// The grid reads as 81 cells in reading order, each with its row, column
// and what it holds; a drop renames its cell, and the keyboard's focus is
// the current cell once the grid takes input.
TEST_F(Accessibility, CellsReadTheirDigitsAndTheFocusFollowsTheCurrentCell)
{
    const auto focused = [&]() -> std::string {
        const int focus = fMain->AccessibleFocus();
        return focus < 0 ? "none" : fMain->AccessibleItems().at(focus).name.toStdString();
    };
    Start();
    std::vector<AccessibleItem> cells = Cells(*fMain);
    ASSERT_EQ(cells.size(), 81u);
    for (int i = 0; i < 81; ++i) {
        EXPECT_EQ(cells[i].row, i / 9);
        EXPECT_EQ(cells[i].column, i % 9);
        EXPECT_EQ(cells[i].rect, CellRect(i % 9, i / 9));
    }
    EXPECT_EQ(cells[2 * 9 + 4].name, QStringLiteral("row 3, column 5, empty"));
    EXPECT_EQ(focused(), "none"); // the door is shut

    ClickPlay();
    Settle(30000);
    Drop(7, 4, 2);
    EXPECT_EQ(Cells(*fMain)[2 * 9 + 4].name, QStringLiteral("row 3, column 5, 7, given"));
    EXPECT_EQ(focused(), "row 3, column 5, 7, given");
    Run("key Right");
    Settle();
    EXPECT_EQ(focused(), "row 3, column 6, empty");
    Run("key Delete");
    Settle();
    Run("key Left");
    Run("key Delete");
    Settle();
    EXPECT_EQ(focused(), "row 3, column 5, empty");
}

// A solved grid reads its revealed digits as solved, the givens as given.
TEST_F(Accessibility, SolvedCellsReadAsSolved)
{
    OpenControls();
    LoadFile(WriteFile("puzzle.txt", FileText(Puzzle)));
    EXPECT_EQ(Cells(*fMain)[0].name, QStringLiteral("row 1, column 1, 5, given"));
    EXPECT_EQ(Cells(*fMain)[2].name, QStringLiteral("row 1, column 3, empty"));
    Click(Ignation);
    Settle(60000);
    EXPECT_EQ(Cells(*fMain)[0].name, QStringLiteral("row 1, column 1, 5, given"));
    EXPECT_EQ(Cells(*fMain)[2].name, QStringLiteral("row 1, column 3, 4, solved"));
}
