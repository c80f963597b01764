// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/grid_history.h"

// Keeps the changes in one list with done_ as a cursor, which Undo moves back and Redo moves
// forward.
void GridHistory::Record(const Change& change)
{
    if (change.before == change.after) return;
    changes_.resize(done_);
    // With Limit changes kept, the oldest makes room before the push.
    if (changes_.size() == Limit) changes_.erase(changes_.begin());
    changes_.push_back(change);
    done_ = changes_.size();
}

std::optional<GridHistory::Change> GridHistory::Undo()
{
    if (!CanUndo()) return std::nullopt;
    return changes_[--done_];
}

std::optional<GridHistory::Change> GridHistory::Redo()
{
    if (!CanRedo()) return std::nullopt;
    return changes_[done_++];
}
