// SPDX-License-Identifier: GPL-3.0-or-later
// Grid editing: the pointer and the keys on the grid, the drops and their
// cues, the cells' digits.
#include "windows/main_form.h"

#include <algorithm>
#include <utility>

#include "console/display.h"
#include "console/texts.h"
#include "imaging/rect.h"
#include "render/choreography.h"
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
    keyboard_in_use_ = false;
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
    if (RefreshCellMarker()) Image->Update();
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

void TfMain::MoveCurrentCell(int col, int row, bool extend)
{
    if (col == Grid.Col && row == Grid.Row) return;
    Grid.Col = col;
    Grid.Row = row;
    // Shift keeps the anchor: the range selection grows or shrinks.
    if (!extend) Grid.Anchor = QPoint(col, row);
    Grid.Selection = Spanning(Grid.Anchor, QPoint(col, row));
    // A number picked on the palette drops on each cell the keys walk to,
    // as the grid's click; a typed or loaded one waits to be typed.
    if (NumberFromPalette) GridClick();
}

void TfMain::GridMouseEnter()
{
    using platform::CursorShape;
    SetFormCursor(SelectedNumber == 0                            ? CursorShape::NoDrop
                  : SelectedNumber == TfNumberButtons::DeleteTag ? CursorShape::Drag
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
    // The reveal has not shown these yet.
    if (revealing_) {
        for (std::size_t k = revealed_; k < Resolved.size(); ++k) digits[Resolved[k].y() * 9 + Resolved[k].x()] = 0;
    }
    return digits;
}

GridDigits TfMain::GridDigitsMeant()
{
    GridDigits digits{};
    for (int i = 0; i < 81; ++i) {
        const int number = CellNumber(i % 9, i / 9);
        digits[i] = static_cast<std::uint8_t>(number >= 1 && number <= 9 ? number : 0);
    }
    for (const TClearing& clearing : clearings_) {
        std::uint8_t& digit = digits[clearing.Row * 9 + clearing.Col];
        if (clearing.Live && digit == clearing.Digit) digit = 0;
    }
    return digits;
}

std::deque<TClearing>::iterator TfMain::ClearingOf(int col, int row)
{
    return std::find_if(clearings_.begin(), clearings_.end(),
                        [&](const TClearing& c) { return c.Col == col && c.Row == row; });
}

void TfMain::CancelClearings()
{
    for (TClearing& clearing : clearings_) clearing.Live = false;
}

void TfMain::GridClick()
{
    if (!Grid.Enabled) return;
    DropResult = 0;
    if (SelectedNumber == 0) return;
    DropOnCell(Grid.Col, Grid.Row, SelectedNumber, true);
}

void TfMain::DropOnCell(int col, int row, std::uint8_t number, bool record)
{
    DropResult = 0;
    PostRender(this, idBeep, 0);
    const GridDigits before = GridDigitsMeant();
    const int held = CellNumber(col, row);
    if ((held & 0xFF) != number) {
        if (number >= 1 && number <= 9) {
            if (sudoku_->SetCell(col, row, number)) {
                Grid.Cells(col, row) = std::to_string(number);
                DropResult = 2;
            }
        } else if (number == TfNumberButtons::DeleteTag) {
            if (Grid.Cells(col, row).empty()) return;
            clearings_.push_back({static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row),
                                  static_cast<std::uint8_t>(held), true});
            StartRendering(SequenceOf(idClear), CellData(col, row));
            DropResult = 1;
        }
    }
    if (record && DropResult != 0) history_.Record({GridHistory::Kind::Cell, before, GridDigitsMeant()});
    const QRect cell = Grid.CellRect(col, row);
    const QPoint screen = BoundsRect().topLeft() + QPoint(Grid.Left, Grid.Top) + cell.topLeft();
    const TDropOutcome drop{static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row), number, DropResult};
    TfDropNumber::Open(QRect(screen, QSize(Grid.DefaultColWidth, Grid.DefaultRowHeight)), drop);
}

void TfMain::DropFinished(const TDropOutcome& drop)
{
    if (drop.Result > 2) return;
    const MainId cue = drop.Result == 0 ? idRefused : drop.Result == 1 ? idClear : idPlaced;
    // Replaced meanwhile: the digit is not on the grid to be announced.
    if (cue == idPlaced && CellNumber(drop.Col, drop.Row) != drop.Number) return;
    // The cue itself carries nothing, so the drop waits for it in line.
    if (cue != idClear) cued_drops_.push_back(drop);
    PostRender(this, cue, 0);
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
    cell_looks_[row * 9 + col] = {static_cast<std::uint8_t>(digit), white, alpha};
    DrawCellLook(col, row);
    if (marked_cell_ == QPoint(col, row)) {
        Image->Draw(cell_marker_.get(), BitmapRect(*cell_marker_),
                    Grid.CellRect(col, row).translated(Grid.Left, Grid.Top), dmOver, 255);
    }
}

void TfMain::DrawCellLook(int col, int row)
{
    const CellLook& look = cell_looks_[row * 9 + col];
    const QRect destination = Grid.CellRect(col, row).translated(Grid.Left, Grid.Top);
    if (look.digit == 0) {
        Image->ClearRect(destination, false);
        return;
    }
    const QString name = QString::fromLatin1(look.white ? "NB%1_WHITE" : "NB%1_GREEN").arg(look.digit);
    auto image = LoadPngToBmp(name.toStdString());
    Image->Draw(image.get(), BitmapRect(*image), destination, dmClearRect, look.alpha);
}

bool TfMain::RefreshCellMarker()
{
    std::optional<QPoint> wanted;
    if (keyboard_in_use_ && GridTakesInput() && ControlsOn()) wanted = QPoint(Grid.Col, Grid.Row);
    if (wanted == marked_cell_) return false;
    if (const std::optional<QPoint> old = std::exchange(marked_cell_, std::nullopt)) DrawCellLook(old->x(), old->y());
    if (wanted) {
        marked_cell_ = wanted;
        Image->Draw(cell_marker_.get(), BitmapRect(*cell_marker_),
                    Grid.CellRect(wanted->x(), wanted->y()).translated(Grid.Left, Grid.Top), dmOver, 255);
    }
    return true;
}

void TfMain::SoundDrop(MainId cue, const char* sound)
{
    // The sound posts its start report as it starts: the drop goes on in
    // line with it.
    const TDropOutcome drop = TakeDrop(cued_drops_);
    PlayEffect(cue, sound, 1.0);
    sounding_drops_.push_back(drop);
}

void TfMain::RenderPlaced(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        SoundDrop(idPlaced, "EXPLOSION");
    } else if (msg.Phase == rpSoundStart) {
        const TDropOutcome drop = TakeDrop(sounding_drops_);
        showing_drops_.push_back(drop);
        StartRendering(SequenceOf(idShowPlaced), CellData(drop.Col, drop.Row));
        console::PrintLine(WithNumber("DroppingNumber", drop.Number) + Text("Success"));
    } else if (msg.Phase == rpSoundLevel) {
        // The window shakes with the explosion: up to 3 pixels. Explosions
        // that overlap shake it as one, or their pauses would hold this
        // thread all the time and everything else, the console's typing
        // and the next drops, would wait. Quick, it stands still.
        if (!TheChoreography().Shakes()) return;
        const double now = platform::TheScheduler().Now();
        if (now - shaken_at_ < ShakeGap) return;
        shaken_at_ = now;
        const int L = Left(), T = Top();
        const int shift = static_cast<int>(msg.Data / 10000);
        Window().Move(L + shift, T + shift);
        platform::TheScheduler().Pause(20);
        Window().Move(L, T);
    }
}

void TfMain::RenderRefused(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        SoundDrop(idRefused, "PLOUF");
    } else if (msg.Phase == rpSoundStart) {
        const TDropOutcome drop = TakeDrop(sounding_drops_);
        PostRender(fHAL, TfHAL::idCannotDoThat, 0);
        console::PrintLine(WithNumber("DroppingNumber", drop.Number) + Text("Failed"));
    }
}

void TfMain::RenderClear(const TRenderMessage& msg)
{
    // Started by the click itself (its cue at the drop's end asks for nothing).
    const int col = static_cast<int>(msg.Data & 0xFFFF);
    const int row = static_cast<int>(msg.Data >> 16);
    if (msg.Phase == rpBegin) {
        console::PrintLine(Text("CellCleared"));
    } else if (msg.Phase == rpStep) {
        // Fades the digit it takes away while the cell holds it: a later
        // drop, an overlapping clearing, New or a file may have changed the
        // cell since, and the clearing no longer touches it.
        const auto clearing = ClearingOf(col, row);
        const int digit = CellNumber(col, row);
        if (clearing != clearings_.end() && clearing->Live && clearing->Digit == digit) {
            DrawCellNumber(col, row, digit, false, static_cast<std::uint8_t>(RampDown(msg, 255)));
        }
    } else if (msg.Phase == rpEnd) {
        const auto clearing = ClearingOf(col, row);
        if (clearing == clearings_.end()) return;
        const bool acts = clearing->Live && clearing->Digit == CellNumber(col, row);
        clearings_.erase(clearing);
        if (acts) {
            Grid.Cells(col, row).clear();
            sudoku_->ClearCell(col, row);
            PlayEffect(idPlainSound, "SLAP", 1.0);
        }
    }
}

void TfMain::RenderShowPlaced(const TRenderMessage& msg)
{
    if (msg.Phase != rpStep) return;
    // The drop of this cell whose sound started first. Its digit is shown
    // only while the cell still holds it: a later drop, a clearing or New
    // may have changed the cell since, and their own steps show what it
    // holds.
    const int col = static_cast<int>(msg.Data & 0xFFFF);
    const int row = static_cast<int>(msg.Data >> 16);
    const auto same_cell = [&](const TDropOutcome& d) { return d.Col == col && d.Row == row; };
    const auto found = std::find_if(showing_drops_.begin(), showing_drops_.end(), same_cell);
    if (found == showing_drops_.end()) return;
    const int digit = found->Number;
    showing_drops_.erase(found);
    if (digit >= 1 && digit <= 9 && CellNumber(col, row) == digit) {
        DrawCellNumber(col, row, digit, false, 255);
    }
}

std::vector<platform::AccessibleItem> TfMain::AccessibleItems() const
{
    std::vector<platform::AccessibleItem> items = TfLayeredForm::AccessibleItems();
    platform::AccessibleItem grid;
    grid.role = platform::AccessibleRole::Table;
    grid.name = QStringLiteral("Grid");
    grid.rect = Grid.BoundsRect();
    grid.enabled = GridTakesInput();
    items.push_back(grid);
    // What the grid shows: the reveal has not shown the rest of the solve yet.
    std::array<bool, 81> hidden{};
    if (revealing_) {
        for (std::size_t k = revealed_; k < Resolved.size(); ++k) hidden[Resolved[k].y() * 9 + Resolved[k].x()] = true;
    }
    for (int row = 0; row < Grid.Count; ++row) {
        for (int col = 0; col < Grid.Count; ++col) {
            const int index = row * Grid.Count + col;
            const std::string& text = Grid.texts[index];
            const bool shown = !text.empty() && text[0] >= '1' && text[0] <= '9' && !hidden[index];
            platform::AccessibleItem cell;
            cell.role = platform::AccessibleRole::Cell;
            cell.row = row;
            cell.column = col;
            cell.rect = Grid.CellRect(col, row).translated(Grid.Left, Grid.Top);
            cell.enabled = grid.enabled;
            cell.name = QStringLiteral("row %1, column %2, ").arg(row + 1).arg(col + 1);
            if (!shown) {
                cell.name += QStringLiteral("empty");
            } else {
                cell.name += QChar(text[0]);
                cell.name += cell_looks_[index].white ? QStringLiteral(", solved") : QStringLiteral(", given");
            }
            items.push_back(std::move(cell));
        }
    }
    return items;
}

int TfMain::AccessibleFocus() const
{
    if (!GridTakesInput()) return -1;
    // After the buttons and the grid's own item.
    return static_cast<int>(Buttons().size()) + 1 + Grid.Row * Grid.Count + Grid.Col;
}
