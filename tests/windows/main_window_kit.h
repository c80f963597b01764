// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's tests share this: the whole program on the stage with
// a user's steps (start, open the controls, drop, load), the main window's
// picture composed straight from the images, and a few grids.
#pragma once

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/layered_image.h"
#include "stage_kit.h"
#include "windows/cell_marker.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/forms.h"
#include "windows/layout.h"
#include "windows/main_form.h"
#include "windows/number_buttons.h"
#include "windows/program.h"

// The designed places of the buttons and the grid, in the main window.
inline constexpr QRect OffBounds = layout::OffButton;
inline constexpr QRect PlayBounds = layout::PlayButton;
inline constexpr QRect GridBounds = layout::Grid;

inline QRect CellRect(int col, int row)
{
    return layout::Cell(col, row);
}

inline std::uint32_t CellData(int col, int row)
{
    return (std::uint32_t(row) << 16) | std::uint32_t(col);
}

// The main window's picture composed straight from the images: the
// background, the grid picture and the two round buttons make its resting
// background; digits and halos go over it.
class ExpectedMain {
public:
    ExpectedMain() : image_(&canvas_, false)
    {
        image_.SetBackground(*LoadPngToBmp("BACKGROUND"));
        image_.Draw(LoadPngToBmp("GRID").get(), QRect(0, 0, 270, 270), GridBounds, dmOver, 255);
        const auto round = LoadPngToBmp("ROUND_BUTTON");
        for (const QRect& button : {OffBounds, PlayBounds}) {
            image_.Draw(round.get(), QRect(0, 0, 30, 30), button, dmOver, 255);
        }
        image_.Push();
    }
    void Digit(int col, int row, int digit, bool white, std::uint8_t alpha = 255)
    {
        const auto image = LoadPngToBmp("NB" + std::to_string(digit) + (white ? "_WHITE" : "_GREEN"));
        image_.Draw(image.get(), QRect(0, 0, 30, 30), CellRect(col, row), dmClearRect, alpha);
    }
    // The current cell's mark over what the cell shows.
    void Marker(int col, int row)
    {
        const auto marker = MakeCellMarker(QSize(30, 30));
        image_.Draw(marker.get(), QRect(0, 0, 30, 30), CellRect(col, row), dmOver, 255);
    }
    void Halo(const QRect& button, bool down)
    {
        const auto image = LoadPngToBmp(down ? "ROUND_PURPLE_SHADE" : "ROUND_PURPLE");
        image_.Draw(image.get(), QRect(0, 0, 50, 50), CenterRect(button, QRect(0, 0, 50, 50)), dmClearRect, 150);
    }
    const QImage& Surface() const { return image_.Surface(); }

private:
    Canvas canvas_{QSize(700, 505)};
    TLayeredImage image_;
};

// A grid file's text: nine rows of nine digits, '0' for an empty cell.
using Rows = std::array<const char*, 9>;

inline const Rows EmptyRows = {"000000000", "000000000", "000000000", "000000000", "000000000",
                               "000000000", "000000000", "000000000", "000000000"};
// A puzzle with a unique solution, and that solution.
inline const Rows Puzzle = {"530070000", "600195000", "098000060", "800060003", "400803001",
                            "700020006", "060000280", "000419005", "000080079"};
inline const Rows Solution = {"534678912", "672195348", "198342567", "859761423", "426853791",
                              "713924856", "961537284", "287419635", "345286179"};
// Obeys the rules but cannot be finished: cell (8, 0) can only hold 9,
// which column 8 already has.
inline const Rows Unsolvable = {"123456780", "000000009", "000000000", "000000000", "000000000",
                                "000000000", "000000000", "000000000", "000000000"};
// Cannot be finished either: the last cell can only hold 9, which its row
// has already; the search finds that out only there, and would take ages.
inline const Rows Endless = {"000000001", "000000002", "000000003", "000000004", "000000005",
                             "000000006", "000000007", "000000008", "900000000"};

inline std::string FileText(const Rows& rows, const char* line_end = "\r\n")
{
    std::string text;
    for (const char* row : rows) text += std::string(row) + line_end;
    return text;
}

inline int DigitAt(const Rows& rows, int col, int row)
{
    return rows[row][col] - '0';
}

class MainWindow : public ProgramStage {
protected:
    MainWindow() : ProgramStage(true) { }
    // No assertion reached the error report.
    void TearDown() override
    {
        const std::string all = transcript.str();
        const auto at = all.find("] report: ");
        EXPECT_EQ(at, std::string::npos) << all.substr(at, all.find('\n', at) - at);
    }

    // Up to the invitation to press PLAY.
    void Start()
    {
        Settle(20000);
        ASSERT_TRUE(fMain->bPlay->Enabled());
    }
    // Up to the open door with the controls lit.
    void OpenControls()
    {
        Start();
        ClickPlay();
        Settle(30000);
        ASSERT_TRUE(fDoor->Opened);
        ASSERT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Active);
    }
    // A digit or delete chosen and dropped on a cell, to the end of its effects.
    void Drop(int number, int col, int row)
    {
        Choose(number);
        ClickCell(col, row);
        Settle();
    }
    void LoadFile(const std::string& path)
    {
        Run("open-file " + path);
        Click(Load);
        Settle();
    }

    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const QString path = dir_.filePath(QString::fromStdString(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path.toStdString();
    }
    static std::string ReadFile(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) return "(none)";
        return file.readAll().toStdString();
    }

    // Where the main window is on the screen, and a region of it there.
    QPoint MainAt() const { return fMain->BoundsRect().topLeft(); }
    QRect OnScreenAt(const QRect& region) const { return region.translated(MainAt()); }
    // The main window's region on the composed screen against a surface.
    int ScreenDifferences(const QImage& surface, const QRect& region)
    {
        return Differences(session.Desktop().Compose(), OnScreenAt(region), OnScreen(surface), region);
    }
    const QImage& MainSurface() const { return fMain->GetSurface(); }

    static std::string Joined(const Rows& rows)
    {
        std::string all;
        for (const char* row : rows) all += row;
        return all;
    }
    bool PaletteIs(bool enabled) const
    {
        return std::all_of(fNumberButtons->Buttons().begin(), fNumberButtons->Buttons().end(),
                           [&](const auto& b) { return b->Enabled() == enabled && !b->Down(); });
    }
    bool CommandsAre(bool enabled) const
    {
        return std::all_of(fCommandButtons->Buttons().begin(), fCommandButtons->Buttons().end(),
                           [&](const auto& b) { return b->Enabled() == enabled; });
    }

    // The program anew, for the next case of a table.
    void Restart()
    {
        program_.reset();
        program_ = std::make_unique<Program>(0);
        session.Clock().RunDue();
    }
    // The grid as the model holds it, drawn green cell by cell: what the
    // screen must show once everything has settled.
    int PictureAgainstModel()
    {
        ExpectedMain expected;
        for (int row = 0; row < 9; ++row) {
            for (int col = 0; col < 9; ++col) {
                if (const int digit = fMain->Sudoku().GetCell(col, row)) expected.Digit(col, row, digit, false);
            }
        }
        if (const auto marked = fMain->MarkedCell()) expected.Marker(marked->x(), marked->y());
        return Differences(MainSurface(), expected.Surface(), GridBounds);
    }
    std::vector<std::string> DropLines(std::size_t from) const
    {
        std::vector<std::string> drops;
        for (const std::string& line : ConsoleLinesSince(from)) {
            if (line.rfind("Dropping", 0) == 0) drops.push_back(line);
        }
        return drops;
    }
    // The console agrees with itself: the door open, the palette lit and
    // every command lit, or all of them shut.
    void ExpectOneConsole(const std::string& why)
    {
        const bool open = fDoor->Opened;
        using State = TfNumberButtons::TState;
        EXPECT_EQ(fNumberButtons->State(), open ? State::Active : State::Inactive) << why;
        EXPECT_TRUE(PaletteIs(open)) << why;
        EXPECT_TRUE(CommandsAre(open)) << why;
    }

    QTemporaryDir dir_;
};
