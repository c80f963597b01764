// SPDX-License-Identifier: GPL-3.0-or-later
// Each technique of the logic engine on a small candidate grid that shows its
// pattern, and on a near miss where it must not fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "solver/logic_techniques.h"

namespace {

// A candidate grid from givens (81 characters, '.' empty; empty for none)
// and edits applied in order: cells, an operation and digits. The cells are
// the rows, columns and boxes named, each part optional ("r27c38" rows 2 and
// 7 by columns 3 and 8, "b5" box 5, "c6" column 6); '-' takes the digits out
// of the cells' candidates, '+' puts them in, '=' makes them the candidates.
CandidateGrid Build(const std::string& givens, const std::vector<std::string>& edits)
{
    // Characters other than 1 to 9 and cells past the end of `givens` stay 0, open; characters
    // past the 81st are not read.
    GridDigits digits{};
    for (std::size_t i = 0; i < givens.size() && i < 81; ++i) {
        digits[i] = givens[i] >= '1' && givens[i] <= '9' ? static_cast<std::uint8_t>(givens[i] - '0') : 0;
    }
    CandidateGrid grid(digits);
    for (const std::string& edit : edits) {
        // One bit for each line or box, bit 0 for the first. All nine are set at the start, so a
        // part the edit does not name rules out no cell.
        std::uint16_t parts[3] = {0x1FF, 0x1FF, 0x1FF}; // rows, columns, boxes
        std::size_t at = 0;
        // Parts are looked for once each, in the order r, c, b, so an edit has to name them in
        // that order. "r27c38+4" gives rows 0x42, columns 0x84 and all boxes: the cells r2c3,
        // r2c8, r7c3 and r7c8.
        for (int k = 0; k < 3; ++k) {
            if (at < edit.size() && edit[at] == "rcb"[k]) {
                parts[k] = 0;
                for (++at; at < edit.size() && edit[at] >= '1' && edit[at] <= '9'; ++at) {
                    parts[k] = static_cast<std::uint16_t>(parts[k] | 1u << (edit[at] - '1'));
                }
            }
        }
        // at() throws when an edit ends before its operation.
        const char op = edit.at(at);
        std::uint16_t change = 0;
        // Here digit d is bit d, with bit 0 unused, unlike the masks of rows, columns and boxes:
        // "37" gives 8 + 128 = 0x88.
        for (const char ch : edit.substr(at + 1)) change = static_cast<std::uint16_t>(change | 1u << (ch - '0'));
        for (int cell = 0; cell < 81; ++cell) {
            // The three parts narrow each other: a cell must be in all of them. Cells with a value
            // are passed over, so an edit never touches a given.
            if (grid.Value(cell) != 0 || (parts[0] >> RowOf(cell) & 1) == 0 || (parts[1] >> ColumnOf(cell) & 1) == 0 ||
                (parts[2] >> BoxOf(cell) & 1) == 0) {
                continue;
            }
            const std::uint16_t now = grid.Candidates(cell);
            // Any operation but '=' and '+' acts as '-'. Nothing here checks the result against
            // the rest of the grid, so a case can shape candidates that no real solve would reach.
            grid.SetCandidates(cell, op == '='   ? change
                                     : op == '+' ? static_cast<std::uint16_t>(now | change)
                                                 : static_cast<std::uint16_t>(now & ~change));
        }
    }
    return grid;
}

// What a step places and eliminates, as vantrel-solve writes it, sorted.
std::string Outcome(const LogicStep& step)
{
    std::vector<std::string> parts;
    for (const Candidate& c : step.placements) parts.push_back(CellName(c.cell) + "=" + std::to_string(c.digit));
    for (const Candidate& c : step.eliminations) parts.push_back(CellName(c.cell) + "<>" + std::to_string(c.digit));
    // Sorted as text, so the order in which a technique lists its finds does not matter to a case.
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
    return text;
}

// Splits an expected outcome at its spaces and puts it in the order Outcome gives, so a case may
// list its parts in any order. Both sorts must stay alike, or equal outcomes would compare
// unequal.
std::string Sorted(const std::string& outcome)
{
    std::istringstream in(outcome);
    std::vector<std::string> parts;
    for (std::string part; in >> part;) parts.push_back(part);
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
    return text;
}

// One technique's test: Build makes the grid from `givens` and `edits`, FindStep must then give
// exactly `outcome`, and nothing once `near_miss` is applied as well.
struct TechniqueCase {
    // Its letters and digits become the test's name, so two cases must still differ without their
    // spaces and signs.
    const char* name;
    Technique technique;
    std::string givens;
    std::vector<std::string> edits;
    // One elimination more or less fails the case. For the Skyscraper, 3 is left in row 3 at
    // columns 1 and 8 and in row 9 at columns 1 and 9. Column 1 takes only one 3, so r3c8 or r9c9
    // is 3. r1c9 and r2c9 see both, through box 3 and column 9; so do r7c8 and r8c8, through
    // column 8 and box 9.
    std::string outcome;                // what the step places and eliminates
    // These run after the pattern's edits and so can undo them. In the finned X-Wing case the fin
    // moves from r7c9 to r7c5, out of box 9 into box 8, which neither column 3 nor column 8
    // crosses.
    std::vector<std::string> near_miss; // edits on top of the pattern's after which it must not fire (none: no check)
    const char* text = nullptr;         // the step's line, when checked whole
};

// Defined above Cases, as the BUG constants are: these globals are built at start-up in the order
// they stand here, and Cases copies them.
const std::string NoGivens;

// The BUG+1 of a real solve: every open cell has two digits but r7c7.
const std::string BugGivens = ".52.1986717..86952896725..1..856271..218746...67193.282.9647.8.78..51..66.5.38.7.";
// In row 7, column 7 and box 9, the 1 and 5 of r7c7 each have two places but 3 has three. Without
// that 3, every open cell would have two digits and each digit two places in its houses, which a
// grid with one solution cannot have, so r7c7 is 3. The near miss gives r9c7 three digits as well,
// a second odd cell.
const std::vector<std::string> BugCells = {"r1c1=34", "r1c4=34",  "r2c3=34", "r2c4=34", "r3c7=34", "r3c8=34", "r4c1=39",
                                           "r4c2=34", "r4c9=49",  "r5c1=59", "r5c8=39", "r5c9=35", "r6c1=45", "r6c7=45",
                                           "r7c2=13", "r7c7=135", "r7c9=35", "r8c3=34", "r8c4=29", "r8c7=23", "r8c8=49",
                                           "r9c2=14", "r9c4=29",  "r9c7=12", "r9c9=49"};

// Many patterns strip a digit from a line or box and put it back where it is wanted: "r27-4" then
// "r27c38+4" leaves rows 2 and 7 two places each for 4, the X-Wing, while the other rows keep
// theirs as candidates to clear. Its near miss, "r7c5+4", gives row 7 a third place. The pieces of
// a long outcome are joined as they stand, so each piece but the last must end in a space.
const std::vector<TechniqueCase> Cases = {
    {"full house",
     Technique::FullHouse,
     "12345678." + std::string(72, '.'),
     {},
     "r1c9=9",
     {"r1c9-9"},
     "Row 1, column 9 is 9: the last empty cell of row 1"},
    {"naked single",
     Technique::NakedSingle,
     NoGivens,
     {"r5c5=7"},
     "r5c5=7",
     {"r5c5+3"},
     "Row 5, column 5 is 7: the only digit left for that cell"},
    {"hidden single in a box",
     Technique::HiddenSingleBox,
     NoGivens,
     {"b5-7", "r5c4+7"},
     "r5c4=7",
     {"r4c6+7"},
     "Row 5, column 4 is 7: the only place for 7 in box 5"},
    {"hidden single in a row",
     Technique::HiddenSingleRow,
     NoGivens,
     {"r3-6", "r3c8+6"},
     "r3c8=6",
     {"r3c2+6"},
     "Row 3, column 8 is 6: the only place for 6 in row 3"},
    {"hidden single in a column",
     Technique::HiddenSingleColumn,
     NoGivens,
     {"c4-2", "r9c4+2"},
     "r9c4=2",
     {"r1c4+2"},
     "Row 9, column 4 is 2: the only place for 2 in column 4"},
    {"pointing",
     Technique::LockedPointing,
     NoGivens,
     {"b1-5", "r2c13+5"},
     "r2c4<>5 r2c5<>5 r2c6<>5 r2c7<>5 r2c8<>5 r2c9<>5",
     {"r3c2+5"},
     "In box 1, 5 lies only in row 2: 5 leaves the other cells of row 2"},
    {"claiming",
     Technique::LockedClaiming,
     NoGivens,
     {"r4-8", "r4c46+8"},
     "r5c4<>8 r5c5<>8 r5c6<>8 r6c4<>8 r6c5<>8 r6c6<>8",
     {"r4c9+8"},
     "In row 4, 8 lies only in box 5: 8 leaves the other cells of box 5"},
    {"naked pair",
     Technique::NakedPair,
     NoGivens,
     {"r1c1=37", "r1c5=37"},
     "r1c2<>3 r1c2<>7 r1c3<>3 r1c3<>7 r1c4<>3 r1c4<>7 r1c6<>3 r1c6<>7 r1c7<>3 r1c7<>7 r1c8<>3 r1c8<>7 r1c9<>3 "
     "r1c9<>7",
     {"r1c5+5"},
     "Naked pair {37} in r1c1 and r1c5: 3 and 7 leave the other cells of row 1"},
    {"hidden pair",
     Technique::HiddenPair,
     NoGivens,
     {"c6-16", "r28c6+16"},
     "r2c6<>2 r2c6<>3 r2c6<>4 r2c6<>5 r2c6<>7 r2c6<>8 r2c6<>9 r8c6<>2 r8c6<>3 r8c6<>4 r8c6<>5 r8c6<>7 r8c6<>8 "
     "r8c6<>9",
     {"r5c6+1"}},
    {"naked triple",
     Technique::NakedTriple,
     NoGivens,
     {"r9c1=12", "r9c2=23", "r9c3=13"},
     "r9c4<>1 r9c4<>2 r9c4<>3 r9c5<>1 r9c5<>2 r9c5<>3 r9c6<>1 r9c6<>2 r9c6<>3 r9c7<>1 r9c7<>2 r9c7<>3 r9c8<>1 "
     "r9c8<>2 r9c8<>3 r9c9<>1 r9c9<>2 r9c9<>3",
     {"r9c3+4"}},
    {"hidden triple",
     Technique::HiddenTriple,
     NoGivens,
     {"b5-459", "r4c4+459", "r5c5+459", "r6c6+459"},
     "r4c4<>1 r4c4<>2 r4c4<>3 r4c4<>6 r4c4<>7 r4c4<>8 r5c5<>1 r5c5<>2 r5c5<>3 r5c5<>6 r5c5<>7 r5c5<>8 r6c6<>1 "
     "r6c6<>2 r6c6<>3 r6c6<>6 r6c6<>7 r6c6<>8",
     {"r4c5+9"}},
    {"naked quad",
     Technique::NakedQuad,
     NoGivens,
     {"r1c2=12", "r2c2=23", "r3c2=34", "r4c2=14"},
     "r5c2<>1 r5c2<>2 r5c2<>3 r5c2<>4 r6c2<>1 r6c2<>2 r6c2<>3 r6c2<>4 r7c2<>1 r7c2<>2 r7c2<>3 r7c2<>4 r8c2<>1 "
     "r8c2<>2 r8c2<>3 r8c2<>4 r9c2<>1 r9c2<>2 r9c2<>3 r9c2<>4",
     {"r4c2=15"}},
    {"hidden quad",
     Technique::HiddenQuad,
     NoGivens,
     {"r6-1234", "r6c1379+1234"},
     "r6c1<>5 r6c1<>6 r6c1<>7 r6c1<>8 r6c1<>9 r6c3<>5 r6c3<>6 r6c3<>7 r6c3<>8 r6c3<>9 r6c7<>5 r6c7<>6 r6c7<>7 "
     "r6c7<>8 r6c7<>9 r6c9<>5 r6c9<>6 r6c9<>7 r6c9<>8 r6c9<>9",
     {"r6c5+4"}},
    {"X-Wing",
     Technique::XWing,
     NoGivens,
     {"r27-4", "r27c38+4"},
     "r1c3<>4 r1c8<>4 r3c3<>4 r3c8<>4 r4c3<>4 r4c8<>4 r5c3<>4 r5c8<>4 r6c3<>4 r6c8<>4 r8c3<>4 r8c8<>4 r9c3<>4 "
     "r9c8<>4",
     {"r7c5+4"},
     "X-Wing on 4 in rows 2 and 7, columns 3 and 8: 4 leaves the other cells of columns 3 and 8"},
    {"Swordfish",
     Technique::Swordfish,
     NoGivens,
     {"c159-5", "r26c1+5", "r29c5+5", "r69c9+5"},
     "r2c2<>5 r2c3<>5 r2c4<>5 r2c6<>5 r2c7<>5 r2c8<>5 r6c2<>5 r6c3<>5 r6c4<>5 r6c6<>5 r6c7<>5 r6c8<>5 r9c2<>5 "
     "r9c3<>5 r9c4<>5 r9c6<>5 r9c7<>5 r9c8<>5",
     {"r4c5+5"}},
    {"Jellyfish",
     Technique::Jellyfish,
     NoGivens,
     {"r1357-2", "r1c24+2", "r3c46+2", "r5c68+2", "r7c28+2"},
     "r2c2<>2 r2c4<>2 r2c6<>2 r2c8<>2 r4c2<>2 r4c4<>2 r4c6<>2 r4c8<>2 r6c2<>2 r6c4<>2 r6c6<>2 r6c8<>2 r8c2<>2 "
     "r8c4<>2 r8c6<>2 r8c8<>2 r9c2<>2 r9c4<>2 r9c6<>2 r9c8<>2",
     {"r7c5+2"}},
    {"finned X-Wing",
     Technique::FinnedXWing,
     NoGivens,
     {"r27-4", "r27c38+4", "r7c9+4"},
     "r8c8<>4 r9c8<>4",
     {"r7c9-4", "r7c5+4"},
     "Finned X-Wing on 4 in rows 2 and 7, columns 3 and 8, fin r7c9: fin or not, 4 leaves the cells of columns 3 "
     "and 8 in box 9 outside the base"},
    {"finned Swordfish",
     Technique::FinnedSwordfish,
     NoGivens,
     {"r148-6", "r1c25+6", "r4c57+6", "r8c27+6", "r8c9+6"},
     "r7c7<>6 r9c7<>6",
     {"r1c9+6"}},
    {"finned Jellyfish",
     Technique::FinnedJellyfish,
     NoGivens,
     {"r2468-7", "r2c14+7", "r4c47+7", "r6c19+7", "r8c79+7", "r8c3+7"},
     "r7c1<>7 r9c1<>7",
     {"r79c1-7"}},
    {"Skyscraper",
     Technique::Skyscraper,
     NoGivens,
     {"r39-3", "r3c18+3", "r9c19+3"},
     "r1c9<>3 r2c9<>3 r7c8<>3 r8c8<>3",
     {"r9c5+3"}},
    {"2-String Kite",
     Technique::TwoStringKite,
     NoGivens,
     {"r3-5", "r3c27+5", "c3-5", "r16c3+5"},
     "r6c7<>5",
     {"r1c3-5", "r4c3+5"}},
    {"Empty Rectangle",
     Technique::EmptyRectangle,
     NoGivens,
     {"b1-8", "r2c123+8", "r13c2+8", "c6-8", "r27c6+8"},
     "r7c2<>8",
     {"r1c1+8"}},
    {"XY-Wing",
     Technique::XYWing,
     NoGivens,
     {"r5c5=12", "r5c1=13", "r1c5=23"},
     "r1c1<>3",
     {"r1c5=24"},
     "XY-Wing: r5c5 {12} sees r1c5 {23} and r5c1 {13}; whichever digit r5c5 takes, r1c5 or r5c1 is 3: r1c1 loses 3"},
    {"XYZ-Wing", Technique::XYZWing, NoGivens, {"r5c5=123", "r5c1=13", "r4c6=23"}, "r5c4<>3 r5c6<>3", {"r4c6=24"}},
    {"W-Wing", Technique::WWing, NoGivens, {"r1c1=47", "r9c9=47", "r5-4", "r5c19+4"}, "r1c9<>7 r9c1<>7", {"r5c5+4"}},
    {"simple colouring, a trap",
     Technique::SimpleColouring,
     NoGivens,
     {"r1-9", "r1c17+9", "b3-9", "r1c7+9", "r3c9+9", "c9-9", "r38c9+9"},
     "r8c1<>9",
     {"r1c4+9"}},
    {"simple colouring, a wrap",
     Technique::SimpleColouring,
     NoGivens,
     {"r1-9", "r1c15+9", "c5-9", "r15c5+9", "r5-9", "r5c35+9", "c3-9", "r35c3+9"},
     "r1c1<>9 r3c3<>9 r5c5<>9",
     {}},
    {"unique rectangle type 1",
     Technique::UniqueRectangle1,
     NoGivens,
     {"r1c1=12", "r1c4=12", "r2c1=12", "r2c4=123"},
     "r2c4<>1 r2c4<>2",
     {"r2c1+3"}},
    {"unique rectangle type 2",
     Technique::UniqueRectangle2,
     NoGivens,
     {"r1c1=12", "r1c4=12", "r2c1=123", "r2c4=123"},
     "r2c2<>3 r2c3<>3 r2c5<>3 r2c6<>3 r2c7<>3 r2c8<>3 r2c9<>3",
     {"r2c4=124"}},
    {"unique rectangle type 4",
     Technique::UniqueRectangle4,
     NoGivens,
     {"r2-1", "r1c1=12", "r1c4=12", "r2c1=123", "r2c4=124"},
     "r2c1<>2 r2c4<>2",
     {"r2c7+1"}},
    {"BUG+1", Technique::BugPlusOne, BugGivens, BugCells, "r7c7=3", {"r9c7=124"}},
    {"X-Chain",
     Technique::XChain,
     NoGivens,
     {"r1-9", "r1c17+9", "b3-9", "r1c7+9", "r3c9+9", "c9-9", "r38c9+9"},
     "r8c1<>9",
     {"r1c4+9"}},
    {"XY-Chain",
     Technique::XYChain,
     NoGivens,
     {"r1c1=12", "r1c5=23", "r5c5=34", "r5c1=14"},
     "r2c1<>1 r3c1<>1 r4c1<>1 r6c1<>1 r7c1<>1 r8c1<>1 r9c1<>1",
     {"r5c1=45"},
     "XY-Chain: if r1c1 is not 1, then r1c1 is 2, r1c5 is not 2, r1c5 is 3, r5c5 is not 3, r5c5 is 4, r5c1 is not "
     "4, r5c1 is 1; so r1c1 is 1 or r5c1 is 1: r2c1, r3c1, r4c1, r6c1, r7c1, r8c1 and r9c1 lose 1"},
    {"alternating inference chain",
     Technique::Aic,
     NoGivens,
     {"r1c1=12", "r1c5=23", "r4-3", "r4c15+3"},
     "r4c1<>1",
     {"r4c9+3"}},
    {"ALS-XZ",
     Technique::AlsXz,
     NoGivens,
     {"r1c1=12", "r7c1=13", "r7c2=23"},
     "r1c2<>2 r2c2<>2 r3c2<>2 r8c1<>2 r9c1<>2",
     {"r7c1=34"}},
    {"trial",
     Technique::Trial,
     NoGivens,
     {"r1c1=12", "r1c2=13", "r2c1=23", "r2c2=23"},
     "r1c1<>2",
     {"r2c2=123456789", "r1c1=123456789", "r1c2=123456789", "r2c1=123456789"},
     "Trial: if r1c1 were 2, then r2c1=3, and r2c2 has no digit left: so r1c1 is not 2"},
};

class Techniques : public ::testing::TestWithParam<TechniqueCase> { };

// The techniques that argue from the puzzle having one solution. Two tests go by this list: a
// technique of that kind left out would be tried without a solution in the first and passed over
// in the second.
bool Uniqueness(Technique technique)
{
    return technique == Technique::UniqueRectangle1 || technique == Technique::UniqueRectangle2 ||
           technique == Technique::UniqueRectangle4 || technique == Technique::BugPlusOne;
}

// Uniqueness techniques fire only when the solution is known to be the only
// one, and look at no more than that it is; the others get no solution, so
// that the trial does not fall back on it.
const GridDigits AnySolution{};

TEST_P(Techniques, FindTheirPatternAndNotItsNearMiss)
{
    const TechniqueCase& c = GetParam();
    const LogicContext context{Uniqueness(c.technique) ? &AnySolution : nullptr, true};
    const CandidateGrid grid = Build(c.givens, c.edits);
    const std::optional<LogicStep> step = FindStep(c.technique, grid, context);
    ASSERT_TRUE(step.has_value()) << c.name;
    EXPECT_EQ(step->technique, c.technique);
    EXPECT_EQ(Outcome(*step), Sorted(c.outcome)) << step->text;
    EXPECT_FALSE(step->cells.empty());
    EXPECT_NE(step->digits, 0);
    if (c.text != nullptr) {
        EXPECT_EQ(step->text, c.text);
    } else {
        EXPECT_FALSE(step->text.empty());
    }
    // Every elimination takes a candidate there is; every placement fills an
    // open cell with one of its candidates.
    for (const Candidate& e : step->eliminations) EXPECT_TRUE(grid.Has(e.cell, e.digit)) << CellName(e.cell);
    for (const Candidate& p : step->placements) EXPECT_TRUE(grid.Has(p.cell, p.digit)) << CellName(p.cell);

    if (!c.near_miss.empty()) {
        // Built afresh with the near miss's edits last, since edits work in order; `grid` itself
        // stays as it was for the check without texts below.
        std::vector<std::string> missed = c.edits;
        missed.insert(missed.end(), c.near_miss.begin(), c.near_miss.end());
        const std::optional<LogicStep> none = FindStep(c.technique, Build(c.givens, missed), context);
        // The message reads `none->text` only when the check fails, and then there is a step to
        // read.
        EXPECT_FALSE(none.has_value()) << c.name << ": " << none->text;
    }

    // Without texts, the same step.
    const std::optional<LogicStep> bare = FindStep(c.technique, grid, {context.solution, false});
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(Outcome(*bare), Outcome(*step));
    EXPECT_TRUE(bare->text.empty());
}

// Makes one test of each case. Catalogue is here just the prefix of the tests' names, not the
// array checked at the end.
INSTANTIATE_TEST_SUITE_P(Catalogue, Techniques, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TechniqueCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in such a
                             // name and refuses two alike: "BUG+1" becomes BUG1.
                             std::string name;
                             for (const char ch : std::string(info.param.name)) {
                                 // The cast is needed because std::isalnum is undefined for
                                 // negative values other than EOF, which a plain char can hold.
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             }
                             return name;
                         });

// Uses the same grids on which these techniques must fire in the test above, so the null solution
// alone has to hold them back.
TEST(Techniques, UniquenessWaitsForTheSolutionToBeKnownUnique)
{
    const LogicContext unknown{nullptr, true};
    for (const TechniqueCase& c : Cases) {
        if (!Uniqueness(c.technique)) continue;
        EXPECT_FALSE(FindStep(c.technique, Build(c.givens, c.edits), unknown).has_value()) << c.name;
    }
}

// Each technique's value must be its index in Catalogue, and neither level nor score may fall from
// one entry to the next; equal neighbours are allowed. Comparing techniques by value, as
// test_logic_solver.cpp does with HiddenSingleColumn, rests on this order.
TEST(Techniques, CatalogueIsOrderedByLevelAndScore)
{
    for (std::size_t i = 0; i < std::size(Catalogue); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(Catalogue[i].technique), i) << Catalogue[i].name;
        // The first entry has none before it, and i - 1 would wrap round.
        if (i == 0) continue;
        EXPECT_GE(Catalogue[i].level, Catalogue[i - 1].level) << Catalogue[i].name;
        EXPECT_GE(Catalogue[i].score, Catalogue[i - 1].score) << Catalogue[i].name;
    }
}

} // namespace
