// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/number_buttons.h"

#include <string>

#include "console/display.h"
#include "console/texts.h"
#include "imaging/rect.h"
#include "render/choreography.h"
#include "windows/main_form.h"
#include "windows/panel_buttons.h"

namespace {

// Creation order, which is also the order of lighting.
constexpr PanelButton Table[] = {
    {"bNb6", 6, "6"}, {"bNb8", 8, "8"},
    {"bNb9", 9, "9"}, {"bNb5", 5, "5"},
    {"bNb1", 1, "1"}, {"bNb3", 3, "3"},
    {"bNb2", 2, "2"}, {"bNb4", 4, "4"},
    {"bNb7", 7, "7"}, {"SpeedButton1", TfNumberButtons::DeleteTag, "Del"},
};
static_assert(AllPlaced(Table, layout::PaletteButtons) && std::size(Table) == TfNumberButtons::ButtonCount);

using console::Print;
using console::PrintLine;

} // namespace

TfNumberButtons::TfNumberButtons()
    : TfLayeredForm("fNumberButtons", {ClientWidth, ClientHeight}, platform::WindowRole::Satellite)
{
    // In the palette's group, released when clicked again.
    const std::vector<TSpeedButton*> made = MakePanelButtons(*this, Table, layout::PaletteButtons, 1);
    TSpeedButton** fields[] = {&bNb6, &bNb8, &bNb9, &bNb5, &bNb1, &bNb3, &bNb2, &bNb4, &bNb7, &SpeedButton1};
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i]->OnClick = [this](TSpeedButton& sender) { bNbClick(sender); };
        made[i]->AccessibleName =
            made[i]->Tag == DeleteTag ? QStringLiteral("Delete") : QStringLiteral("Number ") + made[i]->Caption;
        made[i]->AccessibleHint = made[i]->Tag == DeleteTag ? QStringLiteral("Clears the cells clicked next")
                                                            : QStringLiteral("Drops on the cells clicked next");
        *fields[i] = made[i];
    }
    SetAccessibleName(QStringLiteral("Numbers"));
    Window().SetStayOnTop(true);
}

void TfNumberButtons::FormCreate()
{
    TfLayeredForm::FormCreate();
    LoadPngsToBmps({{NumberBtnBk, "NUMBER_BTN_BK"},
                    {RoundButton, "ROUND_BUTTON"},
                    {RoundBlue, "ROUND_BLUE"},
                    {NumberCover, "NUMBER_COVER"},
                    {NumberTransCover, "NUMBER_TRANS_COVER"}});
    Image->SetBackground(*NumberBtnBk);
    Image->Update();
    StartRendering(SequenceOf(idStartUp));
}

void TfNumberButtons::FormDestroy()
{
    ReleaseBitmaps({NumberBtnBk, RoundButton, RoundBlue, NumberCover, NumberTransCover});
    TfLayeredForm::FormDestroy();
}

void TfNumberButtons::EnableNumbers(bool enable)
{
    // During a change only the buttons on the lit side follow: a button lit
    // under the cover would show through it, and one lit again after its
    // switching off would stay lit under the returning cover. The lighting
    // gives the wish to the others when their turn comes.
    int first = 0, end = static_cast<int>(Buttons().size());
    if (state_ == TState::Activating) {
        numbers_wanted_ = enable;
        end = turned_;
    } else if (state_ == TState::Deactivating) {
        first = turned_;
    }
    for (int i = first; i < end; ++i) {
        Buttons()[i]->SetDown(false);
        Buttons()[i]->SetEnabled(enable);
    }
}

bool TfNumberButtons::HeadingOn() const
{
    return state_ == TState::Active || (state_ == TState::Activating && pending_activation_ != false);
}

void TfNumberButtons::bNbClick(TSpeedButton& sender)
{
    // Also when the click released the button: the selection stays.
    if (fMain) {
        fMain->SelectedNumber = static_cast<std::uint8_t>(sender.Tag & 0xFF);
        fMain->NumberFromPalette = true;
    }
}

void TfNumberButtons::RequestActivation(bool activate)
{
    if (state_ == TState::Inactive && activate) {
        state_ = TState::Activating;
        turned_ = 0;
        numbers_wanted_ = true;
        StartRendering(SequenceOf(idUncover));
    } else if (state_ == TState::Active && !activate) {
        state_ = TState::Deactivating;
        turned_ = 0;
        StartRendering(SequenceOf(idSwitchOff));
    } else if (state_ != TState::Inactive && state_ != TState::Active) {
        // During a change (start-up included) a request for the state being
        // reached changes nothing: its cover would be popped twice. A
        // request for the other one waits for the change to end.
        const bool heading_active = state_ == TState::Activating;
        pending_activation_.reset();
        if (activate != heading_active) pending_activation_ = activate;
    }
}

void TfNumberButtons::FinishTransition(TState reached)
{
    state_ = reached;
    if (pending_activation_) {
        const bool activate = *pending_activation_;
        pending_activation_.reset();
        RequestActivation(activate);
    }
}

void TfNumberButtons::Render(TRenderMessage& msg)
{
    switch (static_cast<NumberId>(msg.Id)) {
    case idPlainSound:
    case idBeep: break; // reports nobody follows
    case idStartUp: RenderStartUp(msg); break;
    case idUncover: RenderUncover(msg); break;
    case idCoverAway: RenderCoverAway(msg); break;
    case idLightButtons: RenderLightButtons(msg); break;
    case idSwitchOff: RenderSwitchOff(msg); break;
    case idCoverBack: RenderCoverBack(msg); break;
    case idCover: RenderCover(msg); break;
    case idRedraw: RedrawButton(msg, SequenceOf(idRedraw), [this](TSpeedButton& button) { DrawButton(button); }); break;
    }
    if (msg.Phase == rpCue) return; // a bare request never presents
    Image->Update();
}

void TfNumberButtons::RenderStartUp(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) { // sockets, then the covered palette over the saved plates
        DrawSockets(*this, *RoundButton);
    } else if (msg.Phase == rpEnd) {
        Image->Push();
        Image->DrawBitmap(*NumberCover, dmOver, 255);
        Image->Push();
        FinishTransition(TState::Inactive);
    }
}

void TfNumberButtons::RenderUncover(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        RequestActivation(true);
    } else if (msg.Phase == rpBegin) { // opaque cover cross-fades into the translucent one
        Print(Text("ActivatingControls"), false);
        Image->Pop();
    } else if (msg.Phase == rpStep) {
        Image->DrawBitmap(*NumberCover, dmClearAll, RampDown(msg, 255));
        Image->DrawBitmap(*NumberTransCover, dmOver, RampUp(msg, 255));
    } else if (msg.Phase == rpEnd) {
        platform::TheScheduler().Pause(TheChoreography().Wait(CoverWait));
        StartRendering(SequenceOf(idCoverAway));
    }
}

int TfNumberButtons::CoverWidth() const
{
    return BitmapRect(*NumberCover).width();
}

// The translucent cover squeezed into the first `width` pixels from the
// left edge.
void TfNumberButtons::DrawTransCover(int width, TDrawMode mode)
{
    Image->Draw(NumberTransCover.get(), Rect(0, 0, CoverWidth(), ClientHeight), Rect(0, 0, width, ClientHeight), mode,
                255);
}

void TfNumberButtons::RenderCoverAway(const TRenderMessage& msg)
{
    if (msg.Phase == rpBegin) { // translucent cover squeezed towards the left edge
        PlayEffect(idPlainSound, "SLIDEDOOR", 1.0);
    } else if (msg.Phase == rpStep) {
        DrawTransCover(RampDown(msg, CoverWidth()), dmClearAll);
    } else if (msg.Phase == rpEnd) {
        StartRendering(SequenceOf(idLightButtons));
    }
}

// The button of a step of the lighting or the switching off, enabled or not.
void TfNumberButtons::TurnButton(int step, bool enabled)
{
    if (TSpeedButton* button = StepButton(*this, step)) {
        turned_ = step;
        button->SetEnabled(enabled);
    }
}

void TfNumberButtons::RenderLightButtons(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) { // one button per step, in creation order
        TurnButton(msg.Step, numbers_wanted_);
    } else if (msg.Phase == rpEnd) {
        PrintLine(Text("Success"), false);
        PrintLine(Text("DropOrOpen"), true);
        FinishTransition(TState::Active);
        if (fMain) fMain->ControlsLit();
    }
}

void TfNumberButtons::RenderSwitchOff(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        RequestActivation(false);
    } else if (msg.Phase == rpBegin) { // one button per step, then the sockets are saved
        Print(Text("DesactivatingControls"), false);
    } else if (msg.Phase == rpStep) {
        TurnButton(msg.Step, false);
    } else if (msg.Phase == rpEnd) {
        Image->Push();
        platform::TheScheduler().Pause(TheChoreography().Wait(SwitchedOffWait));
        StartRendering(SequenceOf(idCoverBack));
    }
}

void TfNumberButtons::RenderCoverBack(const TRenderMessage& msg)
{
    if (msg.Phase == rpBegin) { // translucent cover grows from the left edge
        PlayEffect(idPlainSound, "SLIDEDOOR", 1.0);
    } else if (msg.Phase == rpStep) {
        DrawTransCover(RampUp(msg, CoverWidth()), dmClearRect);
    } else if (msg.Phase == rpEnd) {
        platform::TheScheduler().Pause(TheChoreography().Wait(CoverWait));
        StartRendering(SequenceOf(idCover));
    }
}

void TfNumberButtons::RenderCover(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) { // translucent cover cross-fades back into the opaque one
        Image->DrawBitmap(*NumberCover, dmClearAll, RampUp(msg, 255));
        Image->DrawBitmap(*NumberTransCover, dmOver, RampDown(msg, 255));
    } else if (msg.Phase == rpEnd) {
        PrintLine(Text("Success"), false);
        PostRender(fMain, TfMain::idControlsOff, 0);
        FinishTransition(TState::Inactive);
    }
}

void TfNumberButtons::DrawButton(TSpeedButton& button)
{
    const QRect bounds = button.BoundsRect();
    if (!button.Enabled()) {
        ShowSocket(*Image, button, state_ != TState::StartingUp);
        return;
    }
    const auto digit = LoadPngToBmp("NB" + std::to_string(button.Tag) + "_WHITE");
    const QRect source = BitmapRect(*RoundButton);
    const bool down = button.Down();
    Image->Draw(RoundBlue.get(), source, bounds, dmClearRect, down ? 255 : 150);
    Image->Draw(digit.get(), source, bounds, dmOver, down ? 200 : 100);
}
