// SPDX-License-Identifier: GPL-3.0-or-later
// Grid files and the clipboard: a new grid, loading one (from a file, a
// drop or the clipboard), saving and copying it.
#include "windows/main_form.h"

#include <QFileInfo>
#include <utility>

#include "console/display.h"
#include "console/texts.h"
#include "solver/grid_file.h"
#include "solver/grid_text.h"
#include "solver/puzzle_file.h"
#include "solver/puzzle_text.h"
#include "windows/command_buttons.h"
#include "windows/forms.h"
#include "windows/number_buttons.h"

namespace {

QString FileName(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName();
}

} // namespace

void TfMain::NewGrid()
{
    ChangeWholeGrid([this] {
        console::PrintLine(Text("NewGrid"));
        EmptyGrid();
    });
}

void TfMain::EmptyGrid()
{
    CancelClearings(); // they belong to the grid that goes
    sudoku_->Reset();
    for (std::string& text : Grid.texts) text.clear();
    Image->ClearRect(Grid.BoundsRect(), false);
    cell_looks_.fill({});
    marked_cell_.reset();
    RefreshCellMarker();
    Image->Update(); // the empty grid shows at once
    fNumberButtons->EnableNumbers(true);
}

void TfMain::ChangeWholeGrid(const std::function<void()>& change)
{
    // Only the outermost change is kept: a Load's own New is part of it.
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } nested{++whole_grid_changes_};
    const bool outermost = whole_grid_changes_ == 1;
    const GridDigits before = GridDigitsMeant();
    change();
    if (outermost) history_.Record({GridHistory::Kind::Grid, before, GridDigitsMeant()});
}

void TfMain::DrawWholeGrid(const GridDigits& digits)
{
    PlacePuzzle(digits, *sudoku_);
    for (int i = 0; i < 81; ++i) {
        if (digits[i] == 0) continue;
        Grid.Cells(i % 9, i / 9) = std::to_string(digits[i]);
        DrawCellNumber(i % 9, i / 9, digits[i], false, 255);
    }
}

void TfMain::LoadGrid()
{
    // Every file shows at first: Save adds no extension, and other programs'
    // puzzles end in .sdk or .ss. (The satellites come off the top around
    // the dialog, as around every other: see Program::Running.)
    const std::optional<std::string> path = platform::TheDesktop().OpenFileDialog(
        QStringLiteral("Open a grid"), {QStringLiteral("All files (*)"), QStringLiteral("Grid files (*.txt)"),
                                        QStringLiteral("Sudoku files (*.sdk *.ss)")});
    if (!path) return;
    std::optional<QString> problem;
    ChangeWholeGrid([&] { problem = OpenGridFile(*path); });
    if (problem) platform::TheDesktop().ShowMessage(*problem);
}

void TfMain::FileDropped(const std::string& path)
{
    if (!OpenAllowed()) return;
    std::optional<QString> problem;
    ChangeWholeGrid([&] { problem = OpenGridFile(path); });
    if (problem) platform::TheDesktop().ShowMessage(*problem);
}

void TfMain::ControlsLit()
{
    // After the palette's invitation, which wipes the console.
    if (!pending_file_ || !OpenAllowed() || !fNumberButtons ||
        fNumberButtons->State() != TfNumberButtons::TState::Active) {
        return;
    }
    const std::string path = *std::exchange(pending_file_, std::nullopt);
    FileDropped(path);
}

bool TfMain::OpenAllowed() const
{
    return fCommandButtons && fCommandButtons->bLoad && fCommandButtons->bLoad->Enabled();
}

void TfMain::ShowGiven(int col, int row, int digit)
{
    SelectedNumber = static_cast<std::uint8_t>(digit);
    NumberFromPalette = false;
    Grid.Cells(col, row) = std::to_string(digit);
    DrawCellNumber(col, row, digit, false, 255);
}

std::optional<QString> TfMain::OpenGridFile(const std::string& path)
{
    NewGrid();
    const QString name = FileName(path);
    const bool foreign = IsForeignPuzzleFile(path);
    // Bounded: a huge file, a device or a pipe is decided without reading it whole.
    const GridFileText file = ReadPuzzleFile(path);
    bool valid = false;
    std::string reason = file.error; // why the file is not a valid one
    if (file.ok && foreign) {
        const PuzzleText puzzle = ReadPuzzleText(file.text);
        valid = puzzle.ok && PlacePuzzle(puzzle.digits, *sudoku_);
        reason = puzzle.reason;
        for (int i = 0; valid && i < 81; ++i) {
            if (puzzle.digits[i] != 0) ShowGiven(i % 9, i / 9, puzzle.digits[i]);
        }
    } else if (file.ok) {
        GridFault fault;
        valid = ReadGrid(
            file.text, *sudoku_,
            [this](int c, int r, int d) {
                if (d == 0) {
                    Grid.Cells(c, r).clear();
                    return;
                }
                ShowGiven(c, r, d);
            },
            &fault);
        if (fault.kind == GridFault::Conflict) {
            SelectedNumber = static_cast<std::uint8_t>(fault.digit); // the refused digit was offered too
        }
        reason = DescribeGridFault(fault);
    }
    if (valid) {
        console::PrintLine(Text("GridLoaded", name));
        Image->Update();
    } else {
        console::PrintLine(Text("NotAValidFile", name));
        console::PrintLine(Text("Reason", QString::fromStdString(reason)));
        NewGrid();
    }
    if (!file.ok) {
        return QStringLiteral("Cannot open the file \"%1\": %2.")
            .arg(QString::fromStdString(path), QString::fromStdString(file.error));
    }
    return std::nullopt;
}

void TfMain::PasteGrid()
{
    if (!OpenAllowed()) return;
    // More than the reader's limit is refused anyway: no need to convert it all.
    const QString text = platform::TheDesktop().ClipboardText().left(static_cast<qsizetype>(PuzzleTextMaxBytes) + 1);
    const PuzzleText puzzle = ReadPuzzleText(text.toStdString());
    if (!puzzle.ok) {
        console::PrintLine(Text("ClipboardHoldsNoPuzzle", QString::fromStdString(puzzle.reason)));
        return;
    }
    ChangeWholeGrid([&] {
        NewGrid();
        PlacePuzzle(puzzle.digits, *sudoku_);
        for (int i = 0; i < 81; ++i) {
            if (puzzle.digits[i] != 0) ShowGiven(i % 9, i / 9, puzzle.digits[i]);
        }
        console::PrintLine(Text("GridLoaded", QStringLiteral("Clipboard")));
        Image->Update();
    });
}

void TfMain::CopyGrid()
{
    platform::TheDesktop().SetClipboardText(QString::fromStdString(WritePuzzleLine(GridDigitsShown()) + "\n"));
}

void TfMain::SaveGrid()
{
    const std::optional<std::string> path = platform::TheDesktop().SaveFileDialog(QStringLiteral("Save the grid"));
    if (!path) return;
    // Whole or not at all: a failed save never leaves a truncated file behind.
    const GridFileWritten written = WriteGridFile(*path, WriteGrid(GridDigitsShown()));
    console::PrintLine(Text(written.ok ? "GridSaved" : "ErrorWhileSaving", FileName(*path)));
    if (!written.ok) console::PrintLine(Text("Reason", QString::fromStdString(written.error)));
}
