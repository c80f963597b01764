// SPDX-License-Identifier: GPL-3.0-or-later
// What the palette and the command panel do alike: a row of buttons made
// from a table, sockets drawn under them at start-up, one button per step
// when they light or switch off, and a dark button shown as its socket.
#pragma once

#include <span>
#include <vector>

#include "imaging/bitmap32.h"
#include "render/layered_form.h"
#include "windows/layout.h"

// A panel button as its window makes it; its place comes from the layout.
struct PanelButton {
    const char* name;
    int tag;
    const char* caption;
    int num_glyphs = 1; // the colour of its lit face
};

// Makes the buttons in the table's order, each at its place among `places`:
// its tag, caption and glyphs, the pointing hand, all-up allowed, in `group`
// (0 for none) and disabled. Each reports as its settings are made, as when
// the form is loaded: those reports wait in the queue for the first messages.
std::vector<TSpeedButton*> MakePanelButtons(TfLayeredForm& form, std::span<const PanelButton> buttons,
                                            std::span<const layout::ButtonPlace> places, int group);

// Whether every button of the table has a place among `places`.
constexpr bool AllPlaced(std::span<const PanelButton> buttons, std::span<const layout::ButtonPlace> places)
{
    for (const PanelButton& button : buttons) {
        if (layout::BoundsOf(places, button.name).isEmpty()) return false;
    }
    return true;
}

// The start-up picture: `socket` under every button of the window.
void DrawSockets(TfLayeredForm& form, const Bitmap32& socket);

// The button that step `step` (from 1) of a one-button-per-step sequence
// turns, in creation order; none when the step has no button.
TSpeedButton* StepButton(const TfLayeredForm& form, int step);

// A dark button shows its socket again; until the sockets are part of the
// saved picture the Background is the bare plate, and the socket drawn
// there must stay.
void ShowSocket(TLayeredImage& image, const TSpeedButton& button, bool sockets_saved);
