// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "grid_fixtures.h"

// Checks the bookkeeping of the grid model: which digits SetCell accepts, and how the cell, row,
// column and box masks follow each placement, replacement, clearing and reset. Calls take the
// column first, counted from 0, while the numbers stored in a cell and the indexes of the masks
// run from 1 to 9. Where a call must leave no trace, a Snapshot taken before it is compared with
// one taken after.
TEST(Sudoku, StartsAndResetsEmptyWithFullMasks)
{
    TSudoku model;
    ASSERT_TRUE(Place(model, "123000000"
                             "000456000" +
                                 std::string(63, '0')));
    model.SetCount = 7;
    for (bool reset : {false, true}) {
        TSudoku fresh;
        TSudoku& m = reset ? model : fresh;
        if (reset) {
            m.Reset();
            EXPECT_EQ(m.SetCount, 7) << "Reset keeps the figures of the last search";
        } else {
            EXPECT_EQ(m.SetCount, 0);
            EXPECT_EQ(m.ElapsedTime, 0);
        }
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 9; ++c) {
                EXPECT_EQ(m.GetCell(c, r), 0);
                // 0x3FE has bits 1 to 9 set, one for each digit; bit 0 stays clear because 0 means
                // an empty cell.
                EXPECT_EQ(m.Cells[r * 9 + c].Candidates, 0x3FE);
            }
        }
        for (int i = 1; i <= 9; ++i) {
            EXPECT_EQ(m.RowFree[i], 0x3FE);
            EXPECT_EQ(m.ColFree[i], 0x3FE);
            EXPECT_EQ(m.BoxFree[i], 0x3FE);
        }
    }
}

TEST(Sudoku, NumbersRowsColumnsAndBoxesFromOne)
{
    struct Case {
        int column, row, box;
    };
    TSudoku model;
    // Boxes count along the rows of boxes: column 5, row 7 gives 7 / 3 * 3 + 5 / 3 + 1 = 8.
    for (auto [column, row, box] : std::vector<Case>{{4, 0, 2}, {0, 3, 4}, {8, 8, 9}, {0, 0, 1}, {5, 7, 8}}) {
        const TCell& cell = model.Cells[row * 9 + column];
        EXPECT_EQ(cell.Box, box) << column << "," << row;
        EXPECT_EQ(cell.Row, row + 1);
        EXPECT_EQ(cell.Col, column + 1);
    }
}

TEST(Sudoku, RefusesDigitsThatBreakARuleAndChangesNothing)
{
    TSudoku model;
    ASSERT_TRUE(model.SetCell(0, 0, 5));
    const std::string before = Snapshot(model);
    struct Case {
        int column, row, digit;
        const char* why;
    };
    for (auto [column, row, digit, why] : std::vector<Case>{{8, 0, 5, "same row"},
                                                            {0, 8, 5, "same column"},
                                                            {2, 2, 5, "same box"},
                                                            {0, 0, 5, "the digit the cell holds"},
                                                            {4, 4, 0, "digit 0"},
                                                            {4, 4, 10, "digit 10"}}) {
        EXPECT_FALSE(model.SetCell(column, row, digit)) << why;
        EXPECT_EQ(Snapshot(model), before) << why;
    }
    // This cell shares no row, column or box with the 5 at 0,0, so the same digit is accepted
    // here.
    EXPECT_TRUE(model.SetCell(3, 3, 5));
}

TEST(Sudoku, ReplacingADigitFreesTheOldOneAndTakesTheNew)
{
    TSudoku model;
    ASSERT_TRUE(model.SetCell(0, 0, 5));
    ASSERT_TRUE(model.SetCell(4, 4, 1));
    ASSERT_TRUE(model.SetCell(0, 0, 7));
    EXPECT_EQ(model.GetCell(0, 0), 7);
    // Bit 7 alone is missing, which gives 0x37E: the bit of the replaced 5 must have come back.
    EXPECT_EQ(model.Cells[0].Candidates, 0x3FE & ~(1 << 7));
    EXPECT_EQ(model.GetCell(4, 4), 1) << "no other cell changes";
    EXPECT_TRUE(model.SetCell(8, 0, 5)) << "5 is free again in the row";
    EXPECT_FALSE(model.SetCell(0, 8, 7)) << "7 is taken in the column";
}

TEST(Sudoku, ClearingFreesTheDigitAndAnEmptyCellStaysAsItIs)
{
    TSudoku model;
    const std::string empty = Snapshot(model);
    model.ClearCell(3, 3);
    EXPECT_EQ(Snapshot(model), empty);

    ASSERT_TRUE(model.SetCell(3, 3, 9));
    model.ClearCell(3, 3);
    EXPECT_EQ(Snapshot(model), empty);
    struct Case {
        int column, row;
        const char* where;
    };
    // Each cell shares just one unit with 3,3, so a mask that was not restored shows up under its
    // own name.
    for (auto [column, row, where] : std::vector<Case>{{8, 3, "row"}, {3, 8, "column"}, {4, 4, "box"}}) {
        TSudoku again;
        ASSERT_TRUE(again.SetCell(3, 3, 9));
        again.ClearCell(3, 3);
        EXPECT_TRUE(again.SetCell(column, row, 9)) << "9 placeable again in its " << where;
    }
}
