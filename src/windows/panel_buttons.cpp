// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/panel_buttons.h"

#include "imaging/rect.h"

// Builds a panel's buttons into the form's own list and reads that list back for sockets and
// steps, so the table's order also becomes the stepping order; the returned pointers are borrowed
// from the form.
std::vector<TSpeedButton*> MakePanelButtons(TfLayeredForm& form, std::span<const PanelButton> buttons,
                                            std::span<const layout::ButtonPlace> places, int group)
{
    std::vector<TSpeedButton*> made;
    for (const PanelButton& entry : buttons) {
        TSpeedButton* button = form.AddButton(entry.name, layout::BoundsOf(places, entry.name));
        button->Tag = entry.tag;
        button->Caption = entry.caption;
        button->NumGlyphs = entry.num_glyphs;
        button->Cursor = platform::CursorShape::PointingHand;
        button->SetAllowAllUp(true);
        if (group != 0) button->SetGroupIndex(group);
        button->SetEnabled(false);
        made.push_back(button);
    }
    return made;
}

void DrawSockets(TfLayeredForm& form, const Bitmap32& socket)
{
    for (const auto& button : form.Buttons()) {
        form.Image->Draw(&socket, BitmapRect(socket), button->BoundsRect(), dmOver, 255);
    }
}

TSpeedButton* StepButton(const TfLayeredForm& form, int step)
{
    const auto& buttons = form.Buttons();
    // Steps count from 1: with ten buttons, step 10 reads index 9, while steps 0 and 11 give null.
    // Callers must therefore test the result before using it.
    if (step < 1 || step > static_cast<int>(buttons.size())) return nullptr;
    return buttons[step - 1].get();
}

void ShowSocket(TLayeredImage& image, const TSpeedButton& button, bool sockets_saved)
{
    if (sockets_saved) image.ClearRect(button.BoundsRect(), false);
}
