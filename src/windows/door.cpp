// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/door.h"

#include "console/display.h"
#include "console/texts.h"
#include "imaging/rect.h"
#include "render/choreography.h"
#include "windows/forms.h"
#include "windows/main_form.h"

namespace {

constexpr double LockVolume = 0.2;

// Fully open, the pad's top rows stay visible below the grid.
constexpr int ShownWhenOpen = 40;

using console::Print;
using console::PrintLine;

} // namespace

TfDoor::TfDoor() : TfLayeredForm(QStringLiteral("fDoor"), {ClientWidth, ClientHeight}, platform::WindowRole::Satellite)
{
    SetAccessibleName(QStringLiteral("Door"));
    Window().SetStayOnTop(true);
}

void TfDoor::FormCreate()
{
    TfLayeredForm::FormCreate();
    Opened = false;
    LoadPngsToBmps(
        {{DoorFrame, "DOOR_FRAME"}, {DoorLight, "DOOR_LIGHT"}, {DoorRedLight, "DOOR_RED_LIGHT"}, {Door, "DOOR"}});
    Image->SetBackground(*DoorFrame);
    StartRendering(SequenceOf(idStartUp));
}

void TfDoor::FormDestroy()
{
    ReleaseBitmaps({DoorFrame, DoorLight, DoorRedLight, Door});
    TfLayeredForm::FormDestroy();
}

void TfDoor::RequestMove(DoorId id)
{
    // Opened changes only at the very end of a run, so a second request of
    // the same kind during a run would start an interleaved second run (and
    // a second activation of the palette): the pad must be at rest.
    const bool allowed = !moving_ && ((id == idOpen && !Opened) || (id == idClose && Opened));
    if (!allowed) {
        return;
    }
    moving_ = true;
    StartRendering(id == idOpen ? SequenceOf(idOpen) : SequenceOf(idClose));
}

void TfDoor::DrawSlidingDoor(int off)
{
    const int width = Width(), height = Height();
    Image->Draw(Door.get(), Rect(0, 0, width, height - off), Rect(0, off, width, height), dmClearAll, 255);
    Image->DrawBitmap(*DoorLight, dmOver, 255);
}

int TfDoor::Travel() const
{
    return Height() - ShownWhenOpen;
}

void TfDoor::Render(TRenderMessage& msg)
{
    switch (static_cast<DoorId>(msg.Id)) {
    case idPlainSound: break; // the sounds' reports, not followed
    case idStartUp: RenderStartUp(msg); break;
    case idOpen: RenderOpen(msg); break;
    case idOpenRedOn: RenderRedLightOn(msg, SequenceOf(idOpenRedOff)); break;
    case idOpenRedOff: RenderOpenRedOff(msg); break;
    case idLightOn: RenderLightOn(msg); break;
    case idSlideOpen: RenderSlideOpen(msg); break;
    case idClose: RenderClose(msg); break;
    case idSlideClosed: RenderSlideClosed(msg); break;
    case idLightOff: RenderLightOff(msg); break;
    case idCloseRedOn: RenderRedLightOn(msg, SequenceOf(idCloseRedOff)); break;
    case idCloseRedOff: RenderCloseRedOff(msg); break;
    }
    // A bare request never presents; nor does the start of the light going
    // off, whose first step shows the pad.
    const bool presents = msg.Phase != rpCue && !(msg.Id == idLightOff && msg.Phase == rpBegin);
    if (presents) Image->Update();
}

void TfDoor::RenderStartUp(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) { // the frame lies over the pad
        Image->DrawBitmap(*Door, dmOver, 255);
        Image->DrawBitmap(*DoorFrame, dmOver, 255);
    }
}

// ---------------------------------------------------------------- opening

void TfDoor::RenderOpen(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        RequestMove(idOpen);
    } else if (msg.Phase == rpBegin) { // the closed look becomes the background of the lights
        Print(Text("OpeningPad"), false);
        Image->Push();
    } else if (msg.Phase == rpStep) {
        platform::TheScheduler().Pause(TheChoreography().Wait(PhaseWait));
        StartRendering(SequenceOf(idOpenRedOn));
    }
}

void TfDoor::RenderRedLightOn(const TRenderMessage& msg, const TSequence<DoorId>& next)
{
    if (msg.Phase == rpStep) { // red lock light fades in, one lock click per step
        PlayEffect(idPlainSound, "LOCKDOOR", LockVolume);
        Image->DrawBitmap(*DoorRedLight, dmClearAll, static_cast<std::uint8_t>(RampUp(msg, 255)));
    } else if (msg.Phase == rpEnd) {
        StartRendering(next);
    }
}

void TfDoor::DrawRedLightOff(const TRenderMessage& msg)
{
    Image->DrawBitmap(*DoorRedLight, dmClearAll, static_cast<std::uint8_t>(RampDown(msg, 255)));
}

void TfDoor::RenderOpenRedOff(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) {
        DrawRedLightOff(msg);
    } else if (msg.Phase == rpEnd) {
        StartRendering(SequenceOf(idLightOn));
    }
}

void TfDoor::RenderLightOn(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) { // panel light fades in; then the frame alone is the background
        Image->DrawBitmap(*DoorLight, dmClearAll, static_cast<std::uint8_t>(RampUp(msg, 255)));
    } else if (msg.Phase == rpEnd) {
        Image->Pop();
        platform::TheScheduler().Pause(TheChoreography().Wait(PhaseWait));
        StartRendering(SequenceOf(idSlideOpen));
    }
}

void TfDoor::RenderSlideOpen(const TRenderMessage& msg)
{
    if (msg.Phase == rpBegin) {
        PlayEffect(idPlainSound, "SLIDEDOOR", 1.0);
    } else if (msg.Phase == rpStep) {
        DrawSlidingDoor(RampUp(msg, Travel()));
    } else if (msg.Phase == rpEnd) {
        PrintLine(Text("Success"), false);
        Opened = true;
        moving_ = false;
        PostRender(fMain, TfMain::idDoorOpened, 0); // the pad is open
    }
}

// ---------------------------------------------------------------- closing

void TfDoor::RenderClose(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        RequestMove(idClose);
    } else if (msg.Phase == rpBegin) {
        Print(Text("ClosingPad"), false);
    } else if (msg.Phase == rpStep) {
        StartRendering(SequenceOf(idSlideClosed));
    }
}

void TfDoor::RenderSlideClosed(const TRenderMessage& msg)
{
    if (msg.Phase == rpBegin) {
        PlayEffect(idPlainSound, "SLIDEDOOR", 1.0);
    } else if (msg.Phase == rpStep) {
        DrawSlidingDoor(RampDown(msg, Travel()));
    } else if (msg.Phase == rpEnd) {
        platform::TheScheduler().Pause(TheChoreography().Wait(PhaseWait));
        StartRendering(SequenceOf(idLightOff));
    }
}

void TfDoor::RenderLightOff(const TRenderMessage& msg)
{
    if (msg.Phase == rpBegin) {
        // The pad over the frame becomes the background of the lights; the
        // first step shows it.
        Image->DrawBitmap(*Door, dmClearAll, 255);
        Image->Push();
    } else if (msg.Phase == rpStep) {
        Image->DrawBitmap(*DoorLight, dmClearAll, static_cast<std::uint8_t>(RampDown(msg, 255)));
    } else if (msg.Phase == rpEnd) {
        StartRendering(SequenceOf(idCloseRedOn));
    }
}

void TfDoor::RenderCloseRedOff(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) {
        DrawRedLightOff(msg);
    } else if (msg.Phase == rpEnd) {
        PrintLine(Text("Success"), false);
        PrintLine(Text("StandBy"), true);
        Image->Pop();
        Opened = false;
        moving_ = false;
    }
}
