// SPDX-License-Identifier: GPL-3.0-or-later
// The logic engine: solves a puzzle as a person does, one named step at a
// time, each with what it places and eliminates and a line of English that
// can be checked on paper, and rates the puzzle by the steps it took.
//
// A step is the first the catalogue gives, tried from its first technique
// to its last; after each step the search starts again from the first. So
// the solve path, its score and its level are the same on every run and
// every machine. The puzzle must have exactly one solution (the fast engine
// tells, first): the unique rectangles and BUG+1 rest on that, and the
// trial, the last resort, ends every solve. Every step is sound: a placement
// is the solution's digit, an elimination never takes it.
//
// Plain C++, no Qt, no state outside a call: any thread may call any of these
// at any time, the user-interface thread for a hint (well under a
// millisecond for most grids, a few for the hardest) or a worker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "solver/fast_solver.h"
#include "solver/grid_text.h"

enum class LogicLevel : std::uint8_t {
    Easy,    // singles only
    Medium,  // locked candidates, pairs, triples
    Hard,    // quads, fish, single-digit patterns, wings, colouring, unique rectangles
    Unfair,  // chains, almost locked sets
    Extreme, // trial
};

// "Easy", "Medium", "Hard", "Unfair", "Extreme".
const char* LevelName(LogicLevel level);

enum class Technique : std::uint8_t {
    FullHouse,
    NakedSingle,
    HiddenSingleBox,
    HiddenSingleRow,
    HiddenSingleColumn,
    LockedPointing,
    LockedClaiming,
    NakedPair,
    HiddenPair,
    NakedTriple,
    HiddenTriple,
    NakedQuad,
    XWing,
    Skyscraper,
    TwoStringKite,
    EmptyRectangle,
    UniqueRectangle1,
    UniqueRectangle2,
    UniqueRectangle4,
    BugPlusOne,
    XYWing,
    HiddenQuad,
    XYZWing,
    WWing,
    Swordfish,
    FinnedXWing,
    SimpleColouring,
    Jellyfish,
    FinnedSwordfish,
    FinnedJellyfish,
    XChain,
    XYChain,
    Aic,
    AlsXz,
    Trial,
};

struct TechniqueInfo {
    Technique technique;
    const char* name; // as the explanations and the rating name it
    int score;        // added to the puzzle's score each time a step takes it
    LogicLevel level;
};

// The catalogue, in the order its techniques are tried: by level, and within
// a level from the easiest to spot to the hardest. The score never falls
// along it, so the hardest technique of a solve is the last of the
// catalogue it took.
inline constexpr TechniqueInfo Catalogue[] = {
    {Technique::FullHouse, "Full house", 4, LogicLevel::Easy},
    {Technique::NakedSingle, "Naked single", 4, LogicLevel::Easy},
    {Technique::HiddenSingleBox, "Hidden single", 14, LogicLevel::Easy},
    {Technique::HiddenSingleRow, "Hidden single", 14, LogicLevel::Easy},
    {Technique::HiddenSingleColumn, "Hidden single", 14, LogicLevel::Easy},
    {Technique::LockedPointing, "Locked candidates (pointing)", 50, LogicLevel::Medium},
    {Technique::LockedClaiming, "Locked candidates (claiming)", 50, LogicLevel::Medium},
    {Technique::NakedPair, "Naked pair", 60, LogicLevel::Medium},
    {Technique::HiddenPair, "Hidden pair", 70, LogicLevel::Medium},
    {Technique::NakedTriple, "Naked triple", 80, LogicLevel::Medium},
    {Technique::HiddenTriple, "Hidden triple", 100, LogicLevel::Medium},
    {Technique::NakedQuad, "Naked quad", 120, LogicLevel::Hard},
    {Technique::XWing, "X-Wing", 140, LogicLevel::Hard},
    {Technique::Skyscraper, "Skyscraper", 140, LogicLevel::Hard},
    {Technique::TwoStringKite, "2-String Kite", 150, LogicLevel::Hard},
    {Technique::EmptyRectangle, "Empty Rectangle", 150, LogicLevel::Hard},
    {Technique::UniqueRectangle1, "Unique rectangle type 1", 160, LogicLevel::Hard},
    {Technique::UniqueRectangle2, "Unique rectangle type 2", 160, LogicLevel::Hard},
    {Technique::UniqueRectangle4, "Unique rectangle type 4", 160, LogicLevel::Hard},
    {Technique::BugPlusOne, "BUG+1", 160, LogicLevel::Hard},
    {Technique::XYWing, "XY-Wing", 170, LogicLevel::Hard},
    {Technique::HiddenQuad, "Hidden quad", 170, LogicLevel::Hard},
    {Technique::XYZWing, "XYZ-Wing", 180, LogicLevel::Hard},
    {Technique::WWing, "W-Wing", 180, LogicLevel::Hard},
    {Technique::Swordfish, "Swordfish", 190, LogicLevel::Hard},
    {Technique::FinnedXWing, "Finned X-Wing", 200, LogicLevel::Hard},
    {Technique::SimpleColouring, "Simple colouring", 210, LogicLevel::Hard},
    {Technique::Jellyfish, "Jellyfish", 220, LogicLevel::Hard},
    {Technique::FinnedSwordfish, "Finned Swordfish", 230, LogicLevel::Hard},
    {Technique::FinnedJellyfish, "Finned Jellyfish", 260, LogicLevel::Hard},
    {Technique::XChain, "X-Chain", 280, LogicLevel::Unfair},
    {Technique::XYChain, "XY-Chain", 300, LogicLevel::Unfair},
    {Technique::Aic, "Alternating inference chain", 340, LogicLevel::Unfair},
    {Technique::AlsXz, "ALS-XZ", 380, LogicLevel::Unfair},
    {Technique::Trial, "Trial", 600, LogicLevel::Extreme},
};

inline constexpr const TechniqueInfo& InfoOf(Technique technique)
{
    return Catalogue[static_cast<std::size_t>(technique)];
}

// A candidate: a digit (1..9) in a cell (0..80, row by row).
struct Candidate {
    std::uint8_t cell = 0;
    std::uint8_t digit = 0;
    bool operator==(const Candidate&) const = default;
};

struct LogicStep {
    Technique technique = Technique::FullHouse;
    std::vector<std::uint8_t> cells;     // the cells of the pattern, ascending
    std::uint16_t digits = 0;            // the digits of the pattern, bit d for digit d
    std::vector<Candidate> placements;   // what it places (singles, BUG+1, a trial)
    std::vector<Candidate> eliminations; // what it takes out of the cells' candidates
    // One line: "X-Wing on 4 in rows 2 and 7, columns 3 and 8: 4 leaves the
    // other cells of columns 3 and 8". Cells are written r2c3, rows and
    // columns from 1.
    std::string text;
};

// A logical solve. verdict is the fast engine's: Unique with the steps that
// solve the grid (none when it is full) and its solution; Invalid,
// NoSolution or Multiple with no steps.
struct LogicSolve {
    Verdict verdict = Verdict::Invalid;
    std::vector<LogicStep> steps;
    GridDigits solution{};
};

// The whole solve of a grid (0 for an empty cell).
LogicSolve SolvePath(const GridDigits& grid);
// Its first step only.
LogicSolve NextStep(const GridDigits& grid);
// Its steps up to and including the first that places a digit: what a hint
// needs to name a cell and say why.
LogicSolve NextPlacement(const GridDigits& grid);

struct Rating {
    Verdict verdict = Verdict::Invalid; // Unique: the rest is the rating; otherwise there is none
    LogicLevel level = LogicLevel::Easy;
    int score = 0;                            // the sum of the scores of the solve's steps
    Technique hardest = Technique::FullHouse; // the last of the catalogue the solve took
    int steps = 0;
};

// The rating of a grid: its solve path, without the texts.
Rating Rate(const GridDigits& grid);
// The rating of a whole solve (SolvePath's).
Rating RatingOf(const LogicSolve& solve);

// A step as vantrel-solve --explain prints it, without the line's end:
// NUMBER, the technique, the placements "r1c2=5 r4c4=1" or "-", the
// eliminations "r3c2<>4 r3c9<>4" or "-", the text, tab-separated.
std::string StepLine(int number, const LogicStep& step);
