// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the grid, the OFF and PLAY buttons, and the main window's
// share of the opening, closing and power-off choreography; grid editing,
// grid files and the solve with its reveal.
#pragma once

#include <QPoint>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/bitmap32.h"
#include "render/layered_form.h"
#include "solver/grid_history.h"
#include "solver/grid_text.h"
#include "solver/logic_generator.h"
#include "solver/logic_solver.h"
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

// A clearing under way, from its click to its end: the digit it takes away.
// It acts only while its cell holds that digit and the grid is the one it
// began on (New, a file or a paste makes another).
struct TClearing {
    std::uint8_t Col = 0, Row = 0;
    std::uint8_t Digit = 0;
    bool Live = true;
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
    using IdType = MainId; // what PostRender and the tests take for this window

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

    // The main window's sequences. The fade is asked for with its interval
    // in Data; the reveal takes a step per revealed cell, spread over its
    // sound.
    static constexpr TSequence<MainId> Sequences[] = {
        {idOpen, "idOpen", 1, 40},
        {idDoorOpened, "idDoorOpened", 1, 40},
        {idClose, "idClose", 1, 40},
        {idControlsOff, "idControlsOff", 1, 40},
        {idPowerOff, "idPowerOff", 1, 40},
        {idFadeOut, "idFadeOut", 255, 0, TPace::AlongSound},
        {idReveal, "idReveal", 0, 0, TPace::Each},
        {idUnsolvable, "idUnsolvable", 1, 40},
        {idGridPicture, "idGridPicture", 1, 40},
        {idClear, "idClear", 15, 40},
        {idShowPlaced, "idShowPlaced", 1, 40},
        {idButtonLook, "idButtonLook", 1, 40},
        {idRoundButtons, "idRoundButtons", 1, 40},
    };
    static consteval const TSequence<MainId>& SequenceOf(MainId id) { return FindSequence(Sequences, id); }
    // Blocking pauses before the controls go on, before the door closes and
    // after the shutdown sound starts, on the user-interface thread.
    static constexpr std::uint32_t PhaseWait = 1000;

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
    // Every satellite at the main window's place plus its offset.
    void PlaceSatellites();
    // The window manager moved a satellite by `offset`: the whole console follows.
    void MoveConsoleBy(QPoint offset);
    // Blends another layered window's current surface into this one at its place.
    void AbsorbWindow(TfLayeredForm& form);

    // Grid editing.
    void GridClick();
    void GridMouseEnter();
    void DrawCellNumber(int col, int row, int digit, bool white, std::uint8_t alpha);
    // A drop's zoom has ended: posts the cue of its outcome. A placing whose
    // cell no longer holds its digit (New, a file, a paste or a later drop
    // changed it meanwhile) ends quietly.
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
    // A file dropped on the console opens as Open would open it.
    bool AcceptsFileDrop() override { return OpenAllowed(); }
    void FileDropped(const std::string& path) override;
    // A puzzle to open as a dropped file once the controls are lit (the file
    // named on the command line), and the palette's and the command panel's
    // word that they are.
    void OpenWhenAllowed(std::string path) { pending_file_ = std::move(path); }
    void ControlsLit();

    // The buttons, then the grid as a table of its 81 cells in reading
    // order; the keyboard is on the current cell while the grid takes input.
    std::vector<platform::AccessibleItem> AccessibleItems() const override;
    int AccessibleFocus() const override;

    TSudoku& Sudoku() { return *sudoku_; }
    // The cell that shows the current cell's mark, if one does.
    std::optional<QPoint> MarkedCell() const { return marked_cell_; }
    TGridControl Grid;
    std::uint8_t SelectedNumber = 0; // 0 none, 1 to 9, 99 delete
    // SelectedNumber was chosen by a click on the palette: only then does a
    // keyboard move drop it (a typed, loaded or pasted number never).
    bool NumberFromPalette = false;
    std::uint8_t DropResult = 0; // the last click's: 0 refused, 1 clearing, 2 placed
    TResolvedGrid Resolved;

    TSpeedButton* bOff = nullptr;
    TSpeedButton* bPlay = nullptr;

protected:
    void FormMouseDown(const platform::MouseEvent& event) override;
    void FormMouseUp(const platform::MouseEvent& event) override;
    void FormDoubleClick(const platform::MouseEvent& event) override;
    void MouseMove(int x, int y) override;
    void FormMouseLeave() override;
    void FormKeyDown(const platform::KeyEvent& key) override;
    // The window manager's moves carry the whole console along.
    void Moved(QPoint from, QPoint to) override;

private:
    void bPlayClick();
    void bOffClick();
    void bOffMouseEnter();
    // The messages of one Id each, every phase, the bare request included:
    // the power choreography (main_form.cpp), the drops (main_form_grid.cpp)
    // and the solve (main_form_solve.cpp).
    void RenderOpen(const TRenderMessage& msg);
    void RenderDoorOpened(const TRenderMessage& msg);
    void RenderClose(const TRenderMessage& msg);
    void RenderControlsOff(const TRenderMessage& msg);
    void RenderPowerOff(const TRenderMessage& msg);
    void RenderFadeOut(const TRenderMessage& msg);
    void RenderGridPicture(const TRenderMessage& msg);
    void RenderButtonLook(const TRenderMessage& msg);
    void RenderRoundButtons(const TRenderMessage& msg);
    void RenderPlaced(const TRenderMessage& msg);
    void RenderRefused(const TRenderMessage& msg);
    void RenderClear(const TRenderMessage& msg);
    void RenderShowPlaced(const TRenderMessage& msg);
    void RenderReveal(const TRenderMessage& msg);
    void RenderUnsolvable(const TRenderMessage& msg);
    // A placed or refused drop's cue: its sound, which the drop follows.
    void SoundDrop(MainId cue, const char* sound);
    // The palette and the commands are lit or on their way there, and no
    // switching off has been asked for.
    bool ControlsOn() const;
    // After a search that found nothing or was stopped: the grid takes
    // clicks again and, while the controls are on, the palette and the
    // commands light.
    void GiveGridBack();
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
    // The grid takes clicks and keys: it is enabled and the door is open.
    bool GridTakesInput() const;
    // Moves the current cell by a key; a number chosen on the palette drops there.
    void MoveCurrentCell(int col, int row, bool extend);
    // The keys of the command panel's buttons: a click on the button when it is lit.
    bool CommandKey(const platform::KeyEvent& key);
    void ShowKeys();
    // The console reasons aloud (keys H, V, Ctrl+G and Ctrl+1 to Ctrl+5),
    // while the grid takes input and the palette is lit.
    bool ReasonsAllowed() const;
    void ShowHint();
    void ShowHintStage();
    void ShowVerdict();
    // A puzzle of the level (0 Easy to 4 Extreme; the last asked for when
    // none is given), drawn as Open draws a file once it is made.
    void MakePuzzle(std::optional<int> level);
    // The number dropped on a cell as a click there drops it: the beep, the
    // model, the drop window, and the change kept for undo when `record`.
    void DropOnCell(int col, int row, std::uint8_t number, bool record);
    // Undo and redo: the grid brought to the change's `before` or `after`
    // through the steps of the change itself.
    void StepHistory(bool back);
    void BringGridTo(const GridHistory::Change& change, const GridDigits& target);
    // A whole grid drawn as Open draws it, the selection left alone.
    void DrawWholeGrid(const GridDigits& digits);
    // Runs a change of the whole grid and keeps it for undo (only the
    // outermost of nested ones).
    void ChangeWholeGrid(const std::function<void()>& change);
    // The grid as it will be once the clearings under way have ended.
    GridDigits GridDigitsMeant();
    // The clearing of the cell whose message this is: the oldest of its cell.
    std::deque<TClearing>::iterator ClearingOf(int col, int row);
    // Every clearing under way stops acting: the grid is another one.
    void CancelClearings();
    // Empties the grid, its model and its picture, and frees the palette.
    void EmptyGrid();
    // The current cell's mark, drawn where it should be (or taken away).
    bool RefreshCellMarker(); // whether it drew
    void DrawCellLook(int col, int row);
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

    // What DrawCellNumber last drew in each cell, so that a cell can be
    // drawn again without the current cell's mark.
    struct CellLook {
        std::uint8_t digit = 0;
        bool white = false;
        std::uint8_t alpha = 0;
    };

    std::unique_ptr<TSudoku> sudoku_;
    std::unique_ptr<Bitmap32> background_, round_button_, round_purple_, round_purple_shade_;
    TRandom random_;
    // Drops between their steps, in the order their messages come: the cue
    // posted, the sound started, the digit's showing step started.
    std::deque<TDropOutcome> cued_drops_, sounding_drops_, showing_drops_;
    std::deque<TClearing> clearings_; // in the order they began
    GridHistory history_;
    // The hint of a grid: the steps to its next digit, and how many times H
    // was pressed on it.
    struct Hint {
        GridDigits grid{};
        LogicSolve solve;
        int presses = 0;
    };
    std::optional<Hint> hint_;
    // Lives as long as the window: work beside the windows answers only
    // while it does (the stage may end a program with answers still queued).
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    bool hint_asked_ = false;
    bool making_puzzle_ = false;
    int puzzle_level_ = 1; // Medium
    SplitMix64 puzzle_seeds_;
    std::optional<std::string> pending_file_;
    int whole_grid_changes_ = 0; // nesting of ChangeWholeGrid
    // The reveal under way: how many of Resolved it has shown.
    bool revealing_ = false;
    std::size_t revealed_ = 0;
    // The keyboard is in use: a key moved or typed since the last press on the grid.
    bool keyboard_in_use_ = false;
    std::optional<QPoint> marked_cell_; // where the mark is drawn
    std::unique_ptr<Bitmap32> cell_marker_;
    std::array<CellLook, 81> cell_looks_{};
    double shaken_at_ = -1e9; // the clock's ms at the last shake's start
};

static_assert(platform::UniqueIds(TfMain::IdNames) && NamedAsIds(TfMain::Sequences, TfMain::IdNames));
static_assert(int{TfMain::idBeep} == TSpeedButton::idPressed &&
              int{TfMain::idButtonLook} == TSpeedButton::idLookChanged);
