// The main window: the grid, the OFF and PLAY buttons, and the main window's
// share of the opening, closing and power-off choreography; grid editing,
// grid files and the solve with its reveal.
#pragma once

#include <QPoint>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bitmap32.h"
#include "layered_form.h"
#include "random.h"
#include "sudoku.h"

// The cells the last solve filled, in reveal order: X column, Y row.
using TResolvedGrid = std::vector<QPoint>;

// The 9x9 hit target of the main window and the store of the cell texts.
struct TGridControl {
    static constexpr int Left = 106, Top = 74, DefaultColWidth = 30, DefaultRowHeight = 30, Count = 9;
    QRect BoundsRect() const { return {Left, Top, DefaultColWidth * Count, DefaultRowHeight * Count}; }
    QRect CellRect(int col, int row) const { return {DefaultColWidth * col, DefaultRowHeight * row, DefaultColWidth, DefaultRowHeight}; }
    std::string& Cells(int col, int row) { return texts[row * Count + col]; }

    std::array<std::string, 81> texts;
    int Col = 0, Row = 0;             // the current cell
    QPoint Anchor{0, 0};              // the range selection's other corner
    QRect Selection{0, 0, 1, 1};      // range selection, in cells: Anchor to the current cell
    bool Enabled = true;
    bool pressed = false;             // a press on a cell awaits its release
    bool pointer_inside = false;
};

class TfMain : public TfLayeredForm {
public:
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
    void DropFinished();
    // Grid files and the solve.
    void NewGrid();
    void LoadGrid();
    void SaveGrid();
    void StartResolution();

    TSudoku& Sudoku() { return *sudoku_; }
    TGridControl Grid;
    std::uint8_t SelectedNumber = 0; // 0 none, 1 to 9, 99 delete
    std::uint8_t DropResult = 0;     // 0 refused, 1 clearing, 2 placed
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

private:
    void bPlayClick();
    void bOffClick();
    void bOffMouseEnter();
    void StartIfRequested(const TRenderMessage& msg);
    void RenderPower(TRenderMessage& msg);
    void RenderGrid(TRenderMessage& msg);
    void RenderSolve(TRenderMessage& msg);
    // The palette and the commands are lit (not switched off, nor on the way).
    bool ControlsActive() const;
    void DrawButtonLook(TSpeedButton& button);
    void FadeOutBegin();
    void TrackGridEntry(int x, int y);
    int CellNumber(int col, int row);
    static std::uint32_t CellData(int col, int row) { return (std::uint32_t(row) << 16) | std::uint32_t(col); }

    std::unique_ptr<TSudoku> sudoku_;
    std::unique_ptr<Bitmap32> background_, round_button_, round_purple_, round_purple_shade_;
    TRandom random_;
};
