// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's history: undo and redo in order, a new change forgets what
// could be redone, a change to nothing is no change, and the oldest go
// first past the limit.
#include <gtest/gtest.h>

#include "solver/grid_history.h"

namespace {

// The grid with `digit` in its first cell.
GridDigits With(std::uint8_t digit)
{
    GridDigits grid{};
    grid[0] = digit;
    return grid;
}

GridHistory::Change Cell(std::uint8_t from, std::uint8_t to)
{
    return {GridHistory::Kind::Cell, With(from), With(to)};
}

} // namespace

TEST(GridHistory, UndoesAndRedoesInOrderAndForgetsTheRedoOnANewChange)
{
    GridHistory history;
    EXPECT_FALSE(history.Undo());
    EXPECT_FALSE(history.Redo());
    history.Record(Cell(0, 1));
    history.Record(Cell(1, 2));
    history.Record(Cell(2, 2)); // changes nothing: not kept
    EXPECT_EQ(history.Undo()->before, With(1));
    EXPECT_EQ(history.Undo()->before, With(0));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.Redo()->after, With(1));
    history.Record(Cell(1, 5));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Undo()->after, With(5));
    EXPECT_EQ(history.Undo()->after, With(1));
}

TEST(GridHistory, KeepsTheLatestChangesUpToItsLimit)
{
    GridHistory history;
    for (std::size_t i = 0; i < GridHistory::Limit + 5; ++i) {
        history.Record(Cell(static_cast<std::uint8_t>(i % 9), static_cast<std::uint8_t>(i % 9 + 1)));
    }
    std::size_t undone = 0;
    std::optional<GridHistory::Change> last;
    while (const auto change = history.Undo()) {
        last = change;
        ++undone;
    }
    EXPECT_EQ(undone, GridHistory::Limit);
    EXPECT_EQ(last->before, With(5 % 9)); // the first five went
}
