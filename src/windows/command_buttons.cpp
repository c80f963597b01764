// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/command_buttons.h"

#include "imaging/rect.h"
#include "windows/main_form.h"
#include "windows/panel_buttons.h"

namespace {

// Creation order, which is also the order of lighting.
constexpr PanelButton Table[] = {
    {"bLoad", 1, "Load", 1},
    {"bSave", 2, "Save", 1},
    {"bNew", 3, "New", 2},
    {"bIgnation", 4, "Ignation", 3},
};
// The constructor assigns the made buttons to four fields by index; a table whose length differs
// from ButtonCount stops the build here.
static_assert(AllPlaced(Table, layout::CommandButtons) && std::size(Table) == TfCommandButtons::ButtonCount);

} // namespace

TfCommandButtons::TfCommandButtons()
    : TfLayeredForm("fCommandButtons", {ClientWidth, ClientHeight}, platform::WindowRole::Satellite)
{
    const std::vector<TSpeedButton*> made = MakePanelButtons(*this, Table, layout::CommandButtons, 0);
    // Same order as Table: made[i] goes to fields[i], so a swapped pair would give one button the
    // other's hint and click.
    TSpeedButton** fields[] = {&bLoad, &bSave, &bNew, &bIgnation};
    for (std::size_t i = 0; i < made.size(); ++i) *fields[i] = made[i];
    // Read as the plate's labels say.
    bLoad->AccessibleName = QStringLiteral("Open");
    bLoad->AccessibleHint = QStringLiteral("Opens a puzzle file");
    bSave->AccessibleHint = QStringLiteral("Saves the grid to a file");
    bNew->AccessibleHint = QStringLiteral("Empties the grid");
    bIgnation->AccessibleHint = QStringLiteral("Solves the puzzle");
    SetAccessibleName(QStringLiteral("Commands"));
    bLoad->OnClick = [this](TSpeedButton&) { bLoadClick(); };
    bSave->OnClick = [this](TSpeedButton&) { bSaveClick(); };
    bNew->OnClick = [this](TSpeedButton&) { bNewClick(); };
    bIgnation->OnClick = [this](TSpeedButton&) { bIgnationClick(); };
    Window().SetStayOnTop(true);
}

void TfCommandButtons::FormCreate()
{
    TfLayeredForm::FormCreate();
    LoadPngsToBmps({{CommandBtnBk, "COMMAND_BTN_BK"},
                    {SquareBtn, "SQUARE_BTN"},
                    {SquareRedBtn, "SQUARE_RED_BTN"},
                    {SquareOrangeBtn, "SQUARE_ORANGE_BTN"},
                    {SquareGreenBtn, "SQUARE_GREEN_BTN"}});
    Image->SetBackground(*CommandBtnBk);
    // Comes after the loading, since the start-up steps draw the sockets from SquareBtn.
    StartRendering(SequenceOf(idStartUp));
}

void TfCommandButtons::FormDestroy()
{
    ReleaseBitmaps({CommandBtnBk, SquareBtn, SquareRedBtn, SquareOrangeBtn, SquareGreenBtn});
    TfLayeredForm::FormDestroy();
}

// Switches all buttons at once, where the idLightButtons and idSwitchOff sequences do it one per
// step.
void TfCommandButtons::EnableCommands(bool enable)
{
    for (const auto& button : Buttons()) {
        button->SetEnabled(enable);
    }
}

void TfCommandButtons::bLoadClick()
{
    if (fMain) fMain->LoadGrid();
}

void TfCommandButtons::bSaveClick()
{
    if (fMain) fMain->SaveGrid();
}

void TfCommandButtons::bNewClick()
{
    if (fMain) fMain->NewGrid();
}

void TfCommandButtons::bIgnationClick()
{
    // Comes before StartResolution, so that no command is still enabled when the solving starts
    // and an enabling made inside that call would stand.
    EnableCommands(false);
    if (fMain) fMain->StartResolution();
}

// StartRendering leads back here: each message names its sequence by Id and its place in it by
// Phase. The handlers change or draw buttons first, and the shared Update at the end presents the
// result.
void TfCommandButtons::Render(TRenderMessage& msg)
{
    switch (static_cast<CommandId>(msg.Id)) {
    case idPlainSound:
    case idBeep: break; // reports nobody follows
    case idStartUp: RenderStartUp(msg); break;
    case idLightButtons: RenderLightButtons(msg); break;
    case idSwitchOff: RenderSwitchOff(msg); break;
    case idRedraw: RedrawButton(msg, SequenceOf(idRedraw), [this](TSpeedButton& button) { DrawButton(button); }); break;
    }
    if (msg.Phase == rpCue) return; // a bare request never presents
    Image->Update();
}

void TfCommandButtons::RenderStartUp(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) { // sockets, saved for good as the Background
        DrawSockets(*this, *SquareBtn);
    } else if (msg.Phase == rpEnd) {
        Image->Push();
        // Set after Push, so that ShowSocket, which gets this flag from DrawButton, is told of a
        // finished start-up only once the sockets are saved.
        started_up_ = true;
    }
}

void TfCommandButtons::RenderLightButtons(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        StartRendering(SequenceOf(idLightButtons));
    } else if (msg.Phase == rpStep) { // one button per step, in creation order
        if (TSpeedButton* button = StepButton(*this, msg.Step)) button->SetEnabled(true);
    } else if (msg.Phase == rpEnd) {
        // Sent with the end, not the last step, so fMain hears of it once the whole row has been
        // lit.
        if (fMain) fMain->ControlsLit();
    }
}

void TfCommandButtons::RenderSwitchOff(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        // The steps follow the same button order as the lighting, but no end is reported to fMain.
        StartRendering(SequenceOf(idSwitchOff));
    } else if (msg.Phase == rpStep) {
        if (TSpeedButton* button = StepButton(*this, msg.Step)) button->SetEnabled(false);
    }
}

void TfCommandButtons::DrawButton(TSpeedButton& button)
{
    const QRect bounds = button.BoundsRect();
    if (!button.Enabled()) {
        // A disabled button shows no face at all, only its socket, so the colour choice below is
        // skipped.
        ShowSocket(*Image, button, started_up_);
        return;
    }
    // NumGlyphs picks the colour here: 3 is green, 2 is orange and every other value is red.
    const Bitmap32* face = button.NumGlyphs == 3   ? SquareGreenBtn.get()
                           : button.NumGlyphs == 2 ? SquareOrangeBtn.get()
                                                   : SquareRedBtn.get();
    // Buttons without a group never stay down, so they show at 150.
    Image->Draw(face, BitmapRect(*SquareBtn), bounds, dmClearRect, button.Down() ? 255 : 150);
}
