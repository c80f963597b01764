// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/door.h"

#include "console/display.h"
#include "console/texts.h"
#include "imaging/rect.h"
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
    DoorFrame = LoadPngToBmp("DOOR_FRAME");
    DoorLight = LoadPngToBmp("DOOR_LIGHT");
    DoorRedLight = LoadPngToBmp("DOOR_RED_LIGHT");
    Door = LoadPngToBmp("DOOR");
    Image->SetBackground(*DoorFrame);
    StartRendering(SequenceOf(idStartUp));
}

void TfDoor::FormDestroy()
{
    DoorFrame.reset();
    DoorLight.reset();
    DoorRedLight.reset();
    Door.reset();
    TfLayeredForm::FormDestroy();
}

void TfDoor::StartIfAllowed(std::uint8_t id)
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

void TfDoor::Render(TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        StartIfAllowed(msg.Id); // a bare request never presents
        return;
    }
    const int travel = Height() - ShownWhenOpen;
    switch (msg.Id) {
    case idStartUp: // the frame lies over the pad
        if (msg.Phase == rpStep) {
            Image->DrawBitmap(*Door, dmOver, 255);
            Image->DrawBitmap(*DoorFrame, dmOver, 255);
        }
        break;

    // Opening.
    case idOpen: // the closed look becomes the background of the lights
        if (msg.Phase == rpBegin) {
            Print(Text("OpeningPad"), false);
            Image->Push();
        } else if (msg.Phase == rpStep) {
            platform::TheScheduler().Pause(PhaseWait);
            StartRendering(SequenceOf(idOpenRedOn));
        }
        break;
    case idOpenRedOn: // red lock light fades in, one lock click per step
        if (msg.Phase == rpStep) {
            PlayEffect(idPlainSound, "LOCKDOOR", LockVolume);
            Image->DrawBitmap(*DoorRedLight, dmClearAll, static_cast<std::uint8_t>(RampUp(msg, 255)));
        } else if (msg.Phase == rpEnd) {
            StartRendering(SequenceOf(idOpenRedOff));
        }
        break;
    case idOpenRedOff:
        if (msg.Phase == rpStep) {
            Image->DrawBitmap(*DoorRedLight, dmClearAll, static_cast<std::uint8_t>(RampDown(msg, 255)));
        } else if (msg.Phase == rpEnd) {
            StartRendering(SequenceOf(idLightOn));
        }
        break;
    case idLightOn: // panel light fades in; then the frame alone is the background
        if (msg.Phase == rpStep) {
            Image->DrawBitmap(*DoorLight, dmClearAll, static_cast<std::uint8_t>(RampUp(msg, 255)));
        } else if (msg.Phase == rpEnd) {
            Image->Pop();
            platform::TheScheduler().Pause(PhaseWait);
            StartRendering(SequenceOf(idSlideOpen));
        }
        break;
    case idSlideOpen:
        if (msg.Phase == rpBegin) {
            PlayEffect(idPlainSound, "SLIDEDOOR", 1.0);
        } else if (msg.Phase == rpStep) {
            DrawSlidingDoor(RampUp(msg, travel));
        } else if (msg.Phase == rpEnd) {
            PrintLine(Text("Success"), false);
            Opened = true;
            moving_ = false;
            PostRender(fMain, TfMain::idDoorOpened, 0); // the pad is open
        }
        break;

    // Closing.
    case idClose:
        if (msg.Phase == rpBegin) {
            Print(Text("ClosingPad"), false);
        } else if (msg.Phase == rpStep) {
            StartRendering(SequenceOf(idSlideClosed));
        }
        break;
    case idSlideClosed:
        if (msg.Phase == rpBegin) {
            PlayEffect(idPlainSound, "SLIDEDOOR", 1.0);
        } else if (msg.Phase == rpStep) {
            DrawSlidingDoor(RampDown(msg, travel));
        } else if (msg.Phase == rpEnd) {
            platform::TheScheduler().Pause(PhaseWait);
            StartRendering(SequenceOf(idLightOff));
        }
        break;
    case idLightOff:
        if (msg.Phase == rpBegin) {
            // The pad over the frame becomes the background of the lights;
            // the first step shows it.
            Image->DrawBitmap(*Door, dmClearAll, 255);
            Image->Push();
            return;
        }
        if (msg.Phase == rpStep) {
            Image->DrawBitmap(*DoorLight, dmClearAll, static_cast<std::uint8_t>(RampDown(msg, 255)));
        } else if (msg.Phase == rpEnd) {
            StartRendering(SequenceOf(idCloseRedOn));
        }
        break;
    case idCloseRedOn:
        if (msg.Phase == rpStep) {
            PlayEffect(idPlainSound, "LOCKDOOR", LockVolume);
            Image->DrawBitmap(*DoorRedLight, dmClearAll, static_cast<std::uint8_t>(RampUp(msg, 255)));
        } else if (msg.Phase == rpEnd) {
            StartRendering(SequenceOf(idCloseRedOff));
        }
        break;
    case idCloseRedOff:
        if (msg.Phase == rpStep) {
            Image->DrawBitmap(*DoorRedLight, dmClearAll, static_cast<std::uint8_t>(RampDown(msg, 255)));
        } else if (msg.Phase == rpEnd) {
            PrintLine(Text("Success"), false);
            PrintLine(Text("StandBy"), true);
            Image->Pop();
            Opened = false;
            moving_ = false;
        }
        break;
    default: break;
    }
    Image->Update();
}
