// SPDX-License-Identifier: GPL-3.0-or-later
// The console's geometry in one place: the main window and what lies on it,
// where the satellites stand around it, the sizes of the other windows and
// the places of the panels' buttons. The windows, the art tool and the tests
// read it from here; the art is drawn to fit it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <span>
#include <string_view>

namespace layout {

// Where a named click lands: the middle of a box, rounded towards its
// top-left corner (a 30x30 button at 25,148 is clicked at 40,163).
constexpr QPoint Middle(const QRect& box)
{
    return {box.left() + box.width() / 2, box.top() + box.height() / 2};
}

// A button by name, at its place in its window.
struct ButtonPlace {
    std::string_view name;
    QRect bounds;
};

// The bounds of the button called `name` among `places`; an empty rectangle
// when there is none.
constexpr QRect BoundsOf(std::span<const ButtonPlace> places, std::string_view name)
{
    for (const ButtonPlace& place : places) {
        if (place.name == name) return place.bounds;
    }
    return {};
}

// ---------------------------------------------------------------- main window

inline constexpr QSize MainSize{700, 505};
inline constexpr QRect OffButton{25, 24, 30, 30};
inline constexpr QRect PlayButton{25, 148, 30, 30};
inline constexpr ButtonPlace MainButtons[] = {{"bOff", OffButton}, {"bPlay", PlayButton}};

// The 9x9 grid, its cells 30x30 from its top-left corner.
inline constexpr int CellSize = 30;
inline constexpr int GridCells = 9;
inline constexpr QRect Grid{106, 74, CellSize* GridCells, CellSize* GridCells};

// A cell of the grid, in the main window's client coordinates.
constexpr QRect Cell(int col, int row)
{
    return {Grid.left() + CellSize * col, Grid.top() + CellSize * row, CellSize, CellSize};
}

// ------------------------------------------------------------ the satellites

inline constexpr QSize DoorSize{310, 330};
inline constexpr QSize EyeSize{225, 225};
inline constexpr QSize PaletteSize{370, 60};
inline constexpr QSize CommandsSize{230, 60};
inline constexpr QSize DropSize{200, 200};

// The arrangement, from the main window's top-left corner: the door frames
// the grid, the eye stands above the right-hand side, the console below it.
inline constexpr int DoorFrame = 20; // the door's edge around the grid
inline constexpr QPoint DoorOffset = Grid.topLeft() - QPoint(DoorFrame, DoorFrame);
inline constexpr QPoint EyeOffset{420, -50};
inline constexpr QPoint ConsoleOffset{420, 190};
// The palette hangs under the door, from its bottom-left corner.
inline constexpr QPoint PaletteFromDoor{-30, 20};
// The command panel stands at the console's left edge, its bottom level with
// the door's.
inline constexpr QPoint PaletteOffset = DoorOffset + QPoint(0, DoorSize.height()) + PaletteFromDoor;
inline constexpr QPoint CommandsOffset{ConsoleOffset.x(), DoorOffset.y() + DoorSize.height() - CommandsSize.height()};

// ------------------------------------------------------------- the panels

inline constexpr int PaletteButtonTop = 18;
inline constexpr int PaletteButtonSize = 30;
constexpr QRect PaletteBox(int left)
{
    return {left, PaletteButtonTop, PaletteButtonSize, PaletteButtonSize};
}
// Left to right: the nine digits, then delete.
inline constexpr ButtonPlace PaletteButtons[] = {
    {"bNb1", PaletteBox(20)},  {"bNb2", PaletteBox(53)},          {"bNb3", PaletteBox(85)},  {"bNb4", PaletteBox(118)},
    {"bNb5", PaletteBox(150)}, {"bNb6", PaletteBox(182)},         {"bNb7", PaletteBox(215)}, {"bNb8", PaletteBox(247)},
    {"bNb9", PaletteBox(280)}, {"SpeedButton1", PaletteBox(320)},
};

inline constexpr int CommandButtonTop = 18;
inline constexpr QSize CommandButtonSize{50, 34};
constexpr QRect CommandBox(int left)
{
    return {QPoint(left, CommandButtonTop), CommandButtonSize};
}
// Left to right.
inline constexpr ButtonPlace CommandButtons[] = {
    {"bLoad", CommandBox(12)},
    {"bSave", CommandBox(64)},
    {"bNew", CommandBox(116)},
    {"bIgnation", CommandBox(168)},
};

} // namespace layout
