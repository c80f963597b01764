// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's history for undo and redo: each change as the grid before and
// after it, and whether it was one cell (a placing or a clearing) or the
// whole grid at once (New, a file, a paste, a solve).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "solver/grid_text.h"

class GridHistory {
public:
    enum class Kind { Cell, Grid };
    struct Change {
        Kind kind = Kind::Cell;
        GridDigits before{}, after{};
    };
    // How many changes are kept; the oldest go first.
    static constexpr std::size_t Limit = 1000;

    // A new change: what could be redone is forgotten. A change that leaves
    // the grid as it was is no change and is not kept.
    void Record(const Change& change);
    // The change to take back (the grid goes to its `before`), or none.
    std::optional<Change> Undo();
    // The change to make again (the grid goes to its `after`), or none.
    std::optional<Change> Redo();
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < changes_.size(); }

private:
    std::vector<Change> changes_;
    std::size_t done_ = 0; // changes_[0, done_) are in effect
};
