// SPDX-License-Identifier: GPL-3.0-or-later
// Grid editing: the pointer and the keys on the grid, the drops and their
// cues, the cells' digits.
#include "windows/main_form.h"

#include <algorithm>

#include "console/display.h"
#include "console/texts.h"
#include "imaging/rect.h"
#include "sound/effects.h"
#include "windows/drop_number.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/number_buttons.h"

namespace {

// A level report closer than this (ms) to the window's last shake, another
// explosion's, adds no shake: one explosion reports every 40 ms.
constexpr double ShakeGap = 35;

QRect Spanning(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

void TfMain::FormMouseDown(const platform::MouseEvent& event)
{
    if (event.button == platform::MouseButton::Left && IsPlainBackground(event.x, event.y)) {
        Window().StartSystemMove(); // the person drags the console by its panel
        return;
    }
    if (!Grid.Enabled || !Grid.BoundsRect().contains(event.x, event.y) || event.button != platform::MouseButton::Left) {
        return;
    }
    const int col = (event.x - Grid.Left) / Grid.DefaultColWidth;
    const int row = (event.y - Grid.Top) / Grid.DefaultRowHeight;
    if (event.shift) {
        // Shift only extends the range selection; the current cell stays.
        Grid.Anchor = QPoint(col, row);
    } else {
        Grid.Col = col;
        Grid.Row = row;
        Grid.Anchor = QPoint(col, row);
    }
    Grid.Selection = Spanning(Grid.Anchor, QPoint(Grid.Col, Grid.Row));
    Grid.pressed = true;
}

void TfMain::FormMouseUp(const platform::MouseEvent&)
{
    if (Grid.pressed) {
        Grid.pressed = false;
        GridClick();
    }
}

void TfMain::FormDoubleClick(const platform::MouseEvent&)
{
    // The first press and release of a double click have clicked already;
    // the second press does not click again.
}

// Watched on every move, over the buttons too: the pointer may go from the
// grid straight onto one.
void TfMain::MouseMove(int x, int y)
{
    TrackGridEntry(x, y);
    TfLayeredForm::MouseMove(x, y);
}

void TfMain::TrackGridEntry(int x, int y)
{
    const bool inside = Grid.BoundsRect().contains(x, y);
    if (inside != Grid.pointer_inside) {
        Grid.pointer_inside = inside;
        if (inside) {
            GridMouseEnter();
        } else {
            SetFormCursor(platform::CursorShape::Arrow);
        }
    }
}

void TfMain::FormMouseLeave()
{
    // Left straight from the grid: entering it again is a new entry.
    Grid.pointer_inside = false;
    SetFormCursor(platform::CursorShape::Arrow);
}

void TfMain::KeyDown(const platform::KeyEvent& key)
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
    if (!Grid.Enabled) return;
    // Typing: a digit as its palette button and a click on the current cell;
    // 0, '.', Delete and Backspace as "Del".
    if (!key.ctrl && character && key.character >= U'1' && key.character <= U'9') {
        TypeNumber(static_cast<int>(key.character - U'0'));
        return;
    }
    if (!key.ctrl && ((character && (key.character == U'0' || key.character == U'.')) || key.key == Key::Delete ||
                      key.key == Key::BackSpace)) {
        TypeNumber(99);
        return;
    }
    constexpr int Last = TGridControl::Count - 1;
    int col = Grid.Col, row = Grid.Row;
    switch (key.key) {
    case platform::Key::Left: col = std::max(0, col - 1); break;
    case platform::Key::Right: col = std::min(Last, col + 1); break;
    case platform::Key::Up: row = std::max(0, row - 1); break;
    case platform::Key::Down: row = std::min(Last, row + 1); break;
    // The whole grid is in view, so a page is the whole height.
    case platform::Key::PageUp: row = 0; break;
    case platform::Key::PageDown: row = Last; break;
    case platform::Key::Home:
        col = 0;
        if (key.ctrl) row = 0;
        break;
    case platform::Key::End:
        col = Last;
        if (key.ctrl) row = Last;
        break;
    default: return;
    }
    if (col == Grid.Col && row == Grid.Row) return;
    Grid.Col = col;
    Grid.Row = row;
    // Shift keeps the anchor: the range selection grows or shrinks.
    if (!key.shift) Grid.Anchor = QPoint(col, row);
    Grid.Selection = Spanning(Grid.Anchor, QPoint(col, row));
    GridClick(); // a keyboard move raises the grid's click as a mouse click does
}

void TfMain::TypeNumber(int tag)
{
    if (!fNumberButtons) return;
    for (const auto& button : fNumberButtons->Buttons()) {
        if (button->Tag == tag) {
            if (fNumberButtons->ClickButton(*button)) GridClick();
            return;
        }
    }
}

void TfMain::GridMouseEnter()
{
    using platform::CursorShape;
    SetFormCursor(SelectedNumber == 0    ? CursorShape::NoDrop
                  : SelectedNumber == 99 ? CursorShape::Drag
                                         : CursorShape::Cross);
}

int TfMain::CellNumber(int col, int row)
{
    const std::string& text = Grid.Cells(col, row);
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (...) {
        return 0;
    }
}

GridDigits TfMain::GridDigitsShown()
{
    GridDigits digits{};
    for (int i = 0; i < 81; ++i) {
        const int number = CellNumber(i % 9, i / 9);
        digits[i] = static_cast<std::uint8_t>(number >= 1 && number <= 9 ? number : 0);
    }
    return digits;
}

void TfMain::GridClick()
{
    if (!Grid.Enabled) return;
    DropResult = 0;
    if (SelectedNumber == 0) return;
    PostRender(Handle(), idBeep, 0);
    const int col = Grid.Col, row = Grid.Row;
    if ((CellNumber(col, row) & 0xFF) != SelectedNumber) {
        if (SelectedNumber >= 1 && SelectedNumber <= 9) {
            if (sudoku_->SetCell(col, row, SelectedNumber)) {
                Grid.Cells(col, row) = std::to_string(SelectedNumber);
                DropResult = 2;
            }
        } else if (SelectedNumber == 99) {
            if (Grid.Cells(col, row).empty()) return;
            StartRendering(idClear, 15, CellData(col, row), 40);
            DropResult = 1;
        }
    }
    const QRect cell = Grid.CellRect(col, row);
    const QPoint screen = BoundsRect().topLeft() + QPoint(Grid.Left, Grid.Top) + cell.topLeft();
    const TDropOutcome drop{static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row), SelectedNumber, DropResult};
    TfDropNumber::Open(QRect(screen, QSize(Grid.DefaultColWidth, Grid.DefaultRowHeight)), drop);
}

void TfMain::DropFinished(const TDropOutcome& drop)
{
    const std::uint8_t cue = drop.Result == 0   ? idRefused
                             : drop.Result == 1 ? idClear
                             : drop.Result == 2 ? idPlaced
                                                : 0;
    if (cue == 0) return;
    // The cue itself carries nothing, so the drop waits for it in line.
    if (cue != idClear) cued_drops_.push_back(drop);
    PostRender(Handle(), cue, 0);
}

TDropOutcome TfMain::TakeDrop(std::deque<TDropOutcome>& queue)
{
    if (queue.empty()) {
        return {static_cast<std::uint8_t>(Grid.Col), static_cast<std::uint8_t>(Grid.Row), SelectedNumber, DropResult};
    }
    const TDropOutcome drop = queue.front();
    queue.pop_front();
    return drop;
}

void TfMain::DrawCellNumber(int col, int row, int digit, bool white, std::uint8_t alpha)
{
    const QString name = QString::fromLatin1(white ? "NB%1_WHITE" : "NB%1_GREEN").arg(digit);
    auto image = LoadPngToBmp(name.toStdString());
    const QRect destination = Grid.CellRect(col, row).translated(Grid.Left, Grid.Top);
    Image->Draw(image.get(), Rect(0, 0, image->width(), image->height()), destination, dmClearRect, alpha);
}

void TfMain::RenderGrid(TRenderMessage& msg)
{
    const int col = static_cast<int>(msg.Data & 0xFFFF);
    const int row = static_cast<int>(msg.Data >> 16);
    switch (msg.Id) {
    case idPlaced:
        if (msg.Phase == rpSoundStart) {
            const TDropOutcome drop = TakeDrop(sounding_drops_);
            showing_drops_.push_back(drop);
            StartRendering(idShowPlaced, 1, CellData(drop.Col, drop.Row), 40);
            console::PrintLine(WithNumber("DroppingNumber", drop.Number) + Text("Success"));
        } else if (msg.Phase == rpSoundLevel) {
            // The window shakes with the explosion: up to 3 pixels. Explosions
            // that overlap shake it as one, or their pauses would hold this
            // thread all the time and everything else, the console's typing
            // and the next drops, would wait.
            const double now = platform::TheScheduler().Now();
            if (now - shaken_at_ < ShakeGap) break;
            shaken_at_ = now;
            const int L = Left(), T = Top();
            const int shift = static_cast<int>(msg.Data / 10000);
            Window().Move(L + shift, T + shift);
            platform::TheScheduler().Pause(20);
            Window().Move(L, T);
        }
        break;
    case idRefused:
        if (msg.Phase == rpSoundStart) {
            const TDropOutcome drop = TakeDrop(sounding_drops_);
            PostRender(HandleOf(fHAL), TfHAL::idCannotDoThat, 0);
            console::PrintLine(WithNumber("DroppingNumber", drop.Number) + Text("Failed"));
        }
        break;
    case idClear:
        if (msg.Phase == rpBegin) {
            console::PrintLine(Text("CellCleared"));
        } else if (msg.Phase == rpStep) {
            // Fades whatever digit the cell holds now; an overlapping
            // clearing may already have emptied it: then nothing to draw.
            const int digit = CellNumber(col, row);
            if (digit >= 1 && digit <= 9) {
                DrawCellNumber(col, row, digit, false, static_cast<std::uint8_t>(RampDown(msg, 255)));
            }
        } else if (msg.Phase == rpEnd) {
            Grid.Cells(col, row).clear();
            sudoku_->ClearCell(col, row);
            PlayEffect(idPlainSound, "SLAP", 1.0);
        }
        break;
    case idShowPlaced:
        if (msg.Phase == rpStep) {
            // The drop of this cell whose sound started first. Its digit is
            // shown only while the cell still holds it: a later drop, a
            // clearing or New may have changed the cell since, and their own
            // steps show what it holds.
            const auto same_cell = [&](const TDropOutcome& d) { return d.Col == col && d.Row == row; };
            const auto found = std::find_if(showing_drops_.begin(), showing_drops_.end(), same_cell);
            if (found == showing_drops_.end()) break;
            const int digit = found->Number;
            showing_drops_.erase(found);
            if (digit >= 1 && digit <= 9 && CellNumber(col, row) == digit) {
                DrawCellNumber(col, row, digit, false, 255);
            }
        }
        break;
    default: break;
    }
}
