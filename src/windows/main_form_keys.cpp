// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard: typing digits, walking the grid, the command panel's keys,
// the list of keys, and undo and redo of the grid's changes.
#include "windows/main_form.h"

#include <algorithm>

#include "console/display.h"
#include "console/texts.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/forms.h"
#include "windows/number_buttons.h"

void TfMain::FormKeyDown(const platform::KeyEvent& key)
{
    using platform::Key;
    // Alt chords belong to the window manager.
    if (key.alt) return;
    const bool character = key.key == Key::Character;
    const auto letter = [&](char32_t lower) { return character && (key.character | 0x20) == lower; };
    if ((key.ctrl && letter(U'c')) || (key.ctrl && key.key == Key::Insert)) {
        CopyGrid();
        return;
    }
    if ((key.ctrl && letter(U'v')) || (key.shift && key.key == Key::Insert)) {
        PasteGrid();
        return;
    }
    if (key.key == Key::F1) {
        ShowKeys();
        return;
    }
    if (CommandKey(key)) return;
    if (!GridTakesInput()) return;
    // The console reasons aloud.
    const bool made_to_order = key.ctrl && character && key.character >= U'1' && key.character <= U'5';
    if (!key.ctrl && (letter(U'h') || letter(U'v'))) {
        if (!ReasonsAllowed()) return;
        if (letter(U'h')) {
            ShowHint();
        } else {
            ShowVerdict();
        }
        return;
    }
    if ((key.ctrl && letter(U'g')) || made_to_order) {
        if (ReasonsAllowed()) {
            MakePuzzle(made_to_order ? std::optional<int>(static_cast<int>(key.character - U'1')) : std::nullopt);
        }
        return;
    }
    const bool redo = key.ctrl && (letter(U'y') || (letter(U'z') && key.shift));
    const bool undo = key.ctrl && !key.shift && letter(U'z');
    // Typing: a digit as its palette button and a click on the current cell;
    // 0, '.', Delete and Backspace as "Del".
    const bool digit = !key.ctrl && character && key.character >= U'1' && key.character <= U'9';
    const bool clear = !key.ctrl && ((character && (key.character == U'0' || key.character == U'.')) ||
                                     key.key == Key::Delete || key.key == Key::BackSpace);
    constexpr int Last = TGridControl::Count - 1;
    int col = Grid.Col, row = Grid.Row;
    switch (key.key) {
    case Key::Left: col = std::max(0, col - 1); break;
    case Key::Right: col = std::min(Last, col + 1); break;
    case Key::Up: row = std::max(0, row - 1); break;
    case Key::Down: row = std::min(Last, row + 1); break;
    // The whole grid is in view, so a page is the whole height.
    case Key::PageUp: row = 0; break;
    case Key::PageDown: row = Last; break;
    case Key::Home:
        col = 0;
        if (key.ctrl) row = 0;
        break;
    case Key::End:
        col = Last;
        if (key.ctrl) row = Last;
        break;
    default:
        if (!undo && !redo && !digit && !clear) return;
        break;
    }
    keyboard_in_use_ = true;
    if (undo) {
        StepHistory(true);
    } else if (redo) {
        StepHistory(false);
    } else if (digit) {
        TypeNumber(static_cast<int>(key.character - U'0'));
    } else if (clear) {
        TypeNumber(TfNumberButtons::DeleteTag);
    } else {
        MoveCurrentCell(col, row, key.shift);
    }
    if (RefreshCellMarker()) Image->Update();
}

void TfMain::TypeNumber(int tag)
{
    if (!fNumberButtons) return;
    for (const auto& button : fNumberButtons->Buttons()) {
        if (button->Tag == tag) {
            if (fNumberButtons->ClickButton(*button)) {
                NumberFromPalette = false; // typed: never dropped by a move
                GridClick();
            }
            return;
        }
    }
}

bool TfMain::GridTakesInput() const
{
    return Grid.Enabled && fDoor && fDoor->Opened;
}

bool TfMain::CommandKey(const platform::KeyEvent& key)
{
    using platform::Key;
    if (!fCommandButtons || key.shift) return false;
    const auto letter = [&](char32_t lower) {
        return key.ctrl && key.key == Key::Character && (key.character | 0x20) == lower;
    };
    TSpeedButton* button = letter(U'o')                          ? fCommandButtons->bLoad
                           : letter(U's')                        ? fCommandButtons->bSave
                           : letter(U'n')                        ? fCommandButtons->bNew
                           : !key.ctrl && key.key == Key::Return ? fCommandButtons->bIgnation
                                                                 : nullptr;
    if (!button) return false;
    fCommandButtons->ClickButton(*button); // nothing while it is dark
    return true;
}

void TfMain::ShowKeys()
{
    console::PrintLine(Text("KeyList"), true);
}

// ----------------------------------------------------------- undo and redo

// Undoes (back) or redoes the last change, or says there is none.
void TfMain::StepHistory(bool back)
{
    const std::optional<GridHistory::Change> change = back ? history_.Undo() : history_.Redo();
    if (!change) {
        console::PrintLine(Text(back ? "NothingToUndo" : "NothingToRedo"));
        return;
    }
    BringGridTo(*change, back ? change->before : change->after);
    if (change->kind == GridHistory::Kind::Grid) console::PrintLine(Text(back ? "GridUndone" : "GridRedone"));
}

void TfMain::BringGridTo(const GridHistory::Change& change, const GridDigits& target)
{
    if (change.kind == GridHistory::Kind::Grid) {
        EmptyGrid();
        DrawWholeGrid(target);
        Image->Update();
        return;
    }
    // One cell changed: it is dropped on or cleared, as a click there would.
    const auto differs = std::mismatch(change.before.begin(), change.before.end(), change.after.begin());
    if (differs.first == change.before.end()) return;
    const int index = static_cast<int>(differs.first - change.before.begin());
    const int col = index % 9, row = index / 9;
    Grid.Col = col;
    Grid.Row = row;
    Grid.Anchor = QPoint(col, row);
    Grid.Selection = QRect(col, row, 1, 1);
    const std::uint8_t digit = target[index];
    if (digit == 0) {
        DropOnCell(col, row, TfNumberButtons::DeleteTag, false);
        return;
    }
    // A clearing of the cell still under way is taken back at once, so that
    // the digit drops on the empty cell that the history holds.
    bool cleared = false;
    for (TClearing& clearing : clearings_) {
        if (clearing.Col == col && clearing.Row == row && clearing.Live) {
            clearing.Live = false;
            cleared = true;
        }
    }
    if (cleared) {
        Grid.Cells(col, row).clear();
        sudoku_->ClearCell(col, row);
    }
    DropOnCell(col, row, digit, false);
}
