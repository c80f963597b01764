// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the grid, the OFF and PLAY buttons, and the main window's
// share of the opening, closing and power-off choreography; grid editing,
// grid files and the solve with its reveal.
#pragma once

#include <QPoint>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/bitmap32.h"
#include "render/layered_form.h"
#include "solver/grid_text.h"
#include "solver/sudoku.h"
#include "windows/layout.h"
#include "windows/random.h"

// The cells the last solve filled, in reveal order: X column, Y row.
using TResolvedGrid = std::vector<QPoint>;

// One drop, from its click to its last message: the cell it fell on, the
// number that was selected then and what the click did there. Quick clicks
// put several drops in flight; each ends with its own cell and number.
struct TDropOutcome {
    std::uint8_t Col = 0, Row = 0;
    std::uint8_t Number = 0; // 1 to 9, or 99 for delete
    std::uint8_t Result = 0; // as DropResult: 0 refused, 1 clearing, 2 placed
};

// The 9x9 hit target of the main window and the store of the cell texts.
struct TGridControl {
    static constexpr int Left = layout::Grid.left(), Top = layout::Grid.top(), DefaultColWidth = layout::CellSize,
                         DefaultRowHeight = layout::CellSize, Count = layout::GridCells;
    QRect BoundsRect() const { return {Left, Top, DefaultColWidth * Count, DefaultRowHeight * Count}; }
    QRect CellRect(int col, int row) const
    {
        return {DefaultColWidth * col, DefaultRowHeight * row, DefaultColWidth, DefaultRowHeight};
    }
    std::string& Cells(int col, int row) { return texts[row * Count + col]; }

    std::array<std::string, 81> texts;
    int Col = 0, Row = 0;        // the current cell
    QPoint Anchor{0, 0};         // the range selection's other corner
    QRect Selection{0, 0, 1, 1}; // range selection, in cells: Anchor to the current cell
    bool Enabled = true;
    bool pressed = false; // a press on a cell awaits its release
    bool pointer_inside = false;
};

class TfMain : public TfLayeredForm {
public:
    // Ids of the main window; the numbers are what other windows post.
    enum MainId : std::uint8_t {
        idPlainSound = 0,   // the reports of a sound nobody follows (the beep too)
        idBeep = 1,         // a button pressed (TSpeedButton::idPressed)
        idOpen = 6,         // PLAY with the door closed: open the door
        idDoorOpened = 7,   // from the door: activate the controls
        idClose = 9,        // PLAY with the door open: deactivate the controls
        idControlsOff = 10, // from the palette: close the door
        idPowerOff = 13,
        idFadeOut = 14, // from the eye: Data is the step interval
        idReveal = 20,
        idUnsolvable = 21,
        idGridPicture = 31,
        idPlaced = 36,
        idRefused = 37,
        idClear = 38,
        idShowPlaced = 39,
        idButtonLook = 41, // a button's look changed (TSpeedButton::idLookChanged)
        idRoundButtons = 42,
    };

    // The names of the Ids, for traces.
    static constexpr platform::IdName IdNames[] = {
        {idPlainSound, "idPlainSound"},
        {idBeep, "idBeep"},
        {idOpen, "idOpen"},
        {idDoorOpened, "idDoorOpened"},
        {idClose, "idClose"},
        {idControlsOff, "idControlsOff"},
        {idPowerOff, "idPowerOff"},
        {idFadeOut, "idFadeOut"},
        {idReveal, "idReveal"},
        {idUnsolvable, "idUnsolvable"},
        {idGridPicture, "idGridPicture"},
        {idPlaced, "idPlaced"},
        {idRefused, "idRefused"},
        {idClear, "idClear"},
        {idShowPlaced, "idShowPlaced"},
        {idButtonLook, "idButtonLook"},
        {idRoundButtons, "idRoundButtons"},
    };

    // Seeds the reveal's shuffle (from the clock at start).
    explicit TfMain(std::uint32_t random_seed);

    void FormCreate() override;
    void FormDestroy() override;
    void Render(TRenderMessage& msg) override;

    // Shows the window centred on the screen and asks for the arrangement.
    void FormShow();
    // The arrangement: places and shows the satellites, powers the eye on
    // and composes the main picture.
    void Arrange();

    void PinWindows();
    void UnpinWindows();
    // Blends another layered window's current surface into this one at its place.
    void AbsorbWindow(TfLayeredForm& form);

    // Grid editing.
    void GridClick();
    void GridMouseEnter();
    void DrawCellNumber(int col, int row, int digit, bool white, std::uint8_t alpha);
    // A drop's zoom has ended: posts the cue of its outcome.
    void DropFinished(const TDropOutcome& drop);
    // Grid files and the solve.
    void NewGrid();
    void LoadGrid();
    void SaveGrid();
    // The clipboard: a puzzle in, as Open would load it (when Open is
    // allowed), and the grid out as one line of 81.
    void PasteGrid();
    void CopyGrid();
    void StartResolution();

    TSudoku& Sudoku() { return *sudoku_; }
    TGridControl Grid;
    std::uint8_t SelectedNumber = 0; // 0 none, 1 to 9, 99 delete
    std::uint8_t DropResult = 0;     // the last click's: 0 refused, 1 clearing, 2 placed
    TResolvedGrid Resolved;

    TSpeedButton* bOff = nullptr;
    TSpeedButton* bPlay = nullptr;

protected:
    void FormMouseDown(const platform::MouseEvent& event) override;
    void FormMouseUp(const platform::MouseEvent& event) override;
    void FormDoubleClick(const platform::MouseEvent& event) override;
    void MouseMove(int x, int y) override;
    void FormMouseLeave() override;
    void KeyDown(const platform::KeyEvent& key) override;
    // The window manager's moves carry the whole console along.
    void Moved(QPoint from, QPoint to) override;
    // A file dropped on the window opens as Open would open it.
    bool AcceptsFileDrop() override { return OpenAllowed(); }
    void FileDropped(const std::string& path) override;

private:
    void bPlayClick();
    void bOffClick();
    void bOffMouseEnter();
    void StartIfRequested(const TRenderMessage& msg);
    void RenderPower(TRenderMessage& msg);
    void RenderGrid(TRenderMessage& msg);
    void RenderSolve(TRenderMessage& msg);
    // The palette and the commands are lit or on their way there, and no
    // switching off has been asked for.
    bool ControlsOn() const;
    // Neither the grid nor a button: where a press drags the console.
    bool IsPlainBackground(int x, int y) const;
    void DrawButtonLook(TSpeedButton& button);
    void FadeOutBegin();
    void TrackGridEntry(int x, int y);
    int CellNumber(int col, int row);
    // The digits the grid shows, 0 for an empty cell.
    GridDigits GridDigitsShown();
    // A typed digit (or 99 for delete): the palette's button clicked, then
    // the current cell, while the button takes clicks.
    void TypeNumber(int tag);
    // The command panel's Open button is lit.
    bool OpenAllowed() const;
    // Empties the grid and reads the file into it, with its console line;
    // the reason to show when the file cannot be read.
    std::optional<QString> OpenGridFile(const std::string& path);
    // A given of a loaded puzzle: set, selected and drawn, as a drop would.
    void ShowGiven(int col, int row, int digit);
    // The drop whose message this is, taken from its queue; without one (a
    // cue nobody's drop posted) the current cell and selection stand in.
    TDropOutcome TakeDrop(std::deque<TDropOutcome>& queue);
    static QString WithNumber(std::string_view key, std::int64_t number);
    static std::uint32_t CellData(int col, int row) { return (std::uint32_t(row) << 16) | std::uint32_t(col); }

    std::unique_ptr<TSudoku> sudoku_;
    std::unique_ptr<Bitmap32> background_, round_button_, round_purple_, round_purple_shade_;
    TRandom random_;
    // Drops between their steps, in the order their messages come: the cue
    // posted, the sound started, the digit's showing step started.
    std::deque<TDropOutcome> cued_drops_, sounding_drops_, showing_drops_;
    double shaken_at_ = -1e9; // the clock's ms at the last shake's start
};

static_assert(platform::UniqueIds(TfMain::IdNames));
static_assert(int{TfMain::idBeep} == TSpeedButton::idPressed &&
              int{TfMain::idButtonLook} == TSpeedButton::idLookChanged);
