// The main window: the grid, the OFF and PLAY buttons, and the main window's
// share of the opening, closing and power-off choreography.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "bitmap32.h"
#include "layered_form.h"
#include "sudoku.h"

// The solved cells to reveal, in the order they are revealed.
struct TResolvedGrid {
    struct Cell {
        std::uint8_t col;
        std::uint8_t row;
        std::uint8_t value;
    };
    std::array<Cell, 81> cells{};
    int count = 0;
};

class TfMain : public TfLayeredForm {
public:
    TfMain();
    ~TfMain() override;

    void FormCreate() override;
    void FormDestroy() override;
    void Render(TRenderMessage& msg) override;

    // Shows the window centred on the screen and asks for the arrangement.
    void FormShow();
    // Places and shows the satellites, powers the eye on, composes the picture.
    void Arrange();

    // The stay-on-top state of the five satellites.
    void PinWindows();
    void UnpinWindows();
    // Blends another layered window's current surface into this one at its place.
    void AbsorbWindow(TfLayeredForm& form);

    // Grid editing, files and solving.
    void DrawCellNumber(int col, int row, int number, bool green, std::uint8_t alpha);
    void DropFinished();
    void NewGrid();
    void LoadGrid();
    void SaveGrid();
    void StartResolution();

    TSudoku& Sudoku() { return *sudoku_; }
    // The text of a grid cell: "" or the digit.
    std::string CellText(int col, int row) const;

    std::uint8_t SelectedNumber = 0; // 0 none, 1 to 9, 99 delete
    std::uint8_t DropResult = 0;
    TResolvedGrid Resolved;

    TSpeedButton* bOff = nullptr;
    TSpeedButton* bPlay = nullptr;

    // Where the grid lies in the window, and its cells.
    static constexpr int GridLeft = 106;
    static constexpr int GridTop = 74;
    static constexpr int CellSize = 30;

private:
    struct Impl;
    std::unique_ptr<TSudoku> sudoku_;
    std::unique_ptr<Bitmap32> background_, round_button_, round_purple_, round_purple_shade_;
    std::array<std::string, 81> cell_texts_;
};
