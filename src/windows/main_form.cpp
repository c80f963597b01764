// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's construction, its arrangement of the console, its buttons
// and the power choreography: opening, closing and switching off.
#include "windows/main_form.h"

#include <algorithm>
#include <initializer_list>

#include "console/display.h"
#include "console/texts.h"
#include "imaging/rect.h"
#include "render/choreography.h"
#include "windows/cell_marker.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/drop_number.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/number_buttons.h"

// Runs the main window on messages: a click or another window posts a bare request, Render passes
// it by Id to a handler, and most handlers answer the cue by starting the sequence whose begin,
// step and end phases return to them. Opening goes from here to the door, back as idDoorOpened,
// then to the palette and the command panel; closing switches the panels off first and the door
// last. Everything is drawn on Image, whose pushed picture is the background for later clears. The
// other windows must exist before the task posted by FormShow runs, since Arrange uses them
// unchecked.
QString TfMain::WithNumber(std::string_view key, std::int64_t number)
{
    return Text(key, QString::number(static_cast<qlonglong>(number)));
}

// The one seed starts both generators, the reveal's shuffle and the puzzle seeds, so the same seed
// repeats both series.
TfMain::TfMain(std::uint32_t random_seed)
    : TfLayeredForm(QStringLiteral("fMain"), layout::MainSize, platform::WindowRole::Main), random_(random_seed),
      puzzle_seeds_(random_seed)
{
    Window().SetCaption(QStringLiteral("Vantrel"));
    // Closing the main window ends the program at once, as the eye's double
    // click does, also in the middle of a search.
    Window().AddWayOut(platform::WayOut::Close);
    // As the window's layout sets them: the buttons report while they are made.
    bOff = AddButton(QStringLiteral("bOff"), layout::OffButton);
    bOff->SetGroupIndex(1);
    bOff->Caption = QStringLiteral("OFF");
    // OFF and PLAY stay dead until RenderRoundButtons ends, so no click can start an opening or a
    // power-off while the picture is still being composed.
    bOff->SetEnabled(false);
    bOff->OnClick = [this](TSpeedButton&) { bOffClick(); };
    bOff->OnMouseEnter = [this](TSpeedButton&) { bOffMouseEnter(); };
    bOff->AccessibleHint = QStringLiteral("Switches the console off");

    bPlay = AddButton(QStringLiteral("bPlay"), layout::PlayButton);
    bPlay->SetGroupIndex(2);
    bPlay->SetAllowAllUp(true);
    bPlay->Caption = QStringLiteral("Play");
    bPlay->SetEnabled(false);
    bPlay->OnClick = [this](TSpeedButton&) { bPlayClick(); };
    bPlay->AccessibleHint = QStringLiteral("Opens or closes the controls");
    SetAccessibleName(QStringLiteral("Vantrel"));
}

void TfMain::FormCreate()
{
    TfLayeredForm::FormCreate();
    PlayEffect(idPlainSound, "STARTUP", 1.0);
    // Sudoku() dereferences this pointer unchecked, so it may be called only between here and
    // FormDestroy.
    sudoku_ = std::make_unique<TSudoku>();
    LoadPngsToBmps({{background_, "BACKGROUND"},
                    {round_button_, "ROUND_BUTTON"},
                    {round_purple_, "ROUND_PURPLE"},
                    {round_purple_shade_, "ROUND_PURPLE_SHADE"}});
    cell_marker_ = MakeCellMarker(QSize(Grid.DefaultColWidth, Grid.DefaultRowHeight));
    Image->SetBackground(*background_);
}

void TfMain::FormDestroy()
{
    sudoku_.reset();
    ReleaseBitmaps({background_, round_button_, round_purple_, round_purple_shade_, cell_marker_});
    TfLayeredForm::FormDestroy();
}

void TfMain::FormShow()
{
    const QRect screen = platform::TheDesktop().WorkArea();
    // Adding the work area's own corner keeps the centring right when that area does not start at
    // 0,0. On a 1920x1080 area at 0,0 the 700x505 window goes to 610,287, the half pixel dropped.
    Window().Move(screen.x() + (screen.width() - Width()) / 2, screen.y() + (screen.height() - Height()) / 2);
    Window().Show();
    // The arrangement comes as a message of its own, after what is queued.
    platform::TheScheduler().PostTask([] {
        // The task captures nothing and looks fMain up when it runs, so a window already gone is
        // skipped.
        if (fMain) fMain->Arrange();
    });
}

void TfMain::Arrange()
{
    // Placed before they are shown, so that the satellites do not appear elsewhere first and then
    // jump.
    PlaceSatellites();
    fDoor->Window().Show();
    fHAL->Window().Show();
    fDisplay->Show();
    fNumberButtons->Window().Show();
    fCommandButtons->Window().Show();
    PostRender(fHAL, TfHAL::idPowerOn, 0);
    // The grid has to be on the picture before the round buttons' end phase pushes that picture
    // into the background.
    StartRendering(SequenceOf(idGridPicture));
    StartRendering(SequenceOf(idRoundButtons));
}

// Covers the five satellites and leaves the main window's own setting alone. None of the pointers
// is checked, so all five windows must exist.
void TfMain::UnpinWindows()
{
    fHAL->Window().SetStayOnTop(false);
    fDoor->Window().SetStayOnTop(false);
    fDisplay->SetStayOnTop(false);
    fNumberButtons->Window().SetStayOnTop(false);
    fCommandButtons->Window().SetStayOnTop(false);
}

void TfMain::PinWindows()
{
    fHAL->Window().SetStayOnTop(true);
    fDoor->Window().SetStayOnTop(true);
    fDisplay->SetStayOnTop(true);
    fNumberButtons->Window().SetStayOnTop(true);
    fCommandButtons->Window().SetStayOnTop(true);
}

void TfMain::PlaceSatellites()
{
    // From the main window's place and the layout alone: a window that the
    // window manager kept on the screen once is back at its offset after
    // the next move.
    const platform::PlatformWindow& home = Window();
    // DoorOffset is the grid's corner less the frame, 106-20 and 74-20, so with the main window at
    // 610,287 the door stands at 696,341 and its opening lies on the grid.
    if (fDoor) fDoor->Window().MoveBeside(home, layout::DoorOffset);
    if (fHAL) fHAL->Window().MoveBeside(home, layout::EyeOffset);
    if (fDisplay) fDisplay->Window().MoveBeside(home, layout::ConsoleOffset);
    if (fNumberButtons) fNumberButtons->Window().MoveBeside(home, layout::PaletteOffset);
    if (fCommandButtons) fCommandButtons->Window().MoveBeside(home, layout::CommandsOffset);
}

void TfMain::Moved(QPoint from, QPoint to)
{
    // The console moves as one: every other window, and the drops still
    // falling, keep their places around the main window.
    PlaceSatellites();
    TfDropNumber::MoveAll(to - from);
}

// The main window travels as far as the satellite did, so placing all of them leaves the dragged
// one where it was put. An eye dragged by 15,10 from 1030,237 takes the main window from 610,287
// to 625,297, and its offset 420,-50 gives 1045,247 again.
void TfMain::MoveConsoleBy(QPoint offset)
{
    const QPoint to = BoundsRect().topLeft() + offset;
    Window().Move(to.x(), to.y());
    PlaceSatellites();
    TfDropNumber::MoveAll(offset);
}

// Takes client coordinates. A button's whole rectangle counts, its corners outside the round
// picture and its disabled state included.
bool TfMain::IsPlainBackground(int x, int y) const
{
    if (Grid.BoundsRect().contains(x, y)) return false;
    return std::none_of(Buttons().begin(), Buttons().end(),
                        [&](const auto& button) { return button->BoundsRect().contains(x, y); });
}

void TfMain::AbsorbWindow(TfLayeredForm& form)
{
    const QRect source(0, 0, form.Width(), form.Height());
    // The difference of the two screen positions turns the form's place into client coordinates: a
    // palette at 666,691 over a main window at 610,287 lands at 56,404.
    Image->Draw(&form.GetSurface(), source, source.translated(form.Left() - Left(), form.Top() - Top()), dmOver, 255);
}

// ---------------------------------------------------------------- buttons

void TfMain::bPlayClick()
{
    PostRender(fHAL, TfHAL::idJustOneMoment, 0);
    // The door's state decides, not whether PLAY is down; without a door the request is to open.
    PostRender(this, fDoor && fDoor->Opened ? idClose : idOpen, 0);
}

void TfMain::bOffClick()
{
    // Both buttons go dead before the request is queued, so a second click cannot ask for another
    // power-off or move the door meanwhile.
    bPlay->SetEnabled(false);
    bOff->SetEnabled(false);
    PostRender(this, idPowerOff, 0);
}

void TfMain::bOffMouseEnter()
{
    if (bOff->Enabled()) {
        PostRender(fHAL, TfHAL::idJustWhat, 0);
    }
}

// ----------------------------------------------------------------- render

void TfMain::Render(TRenderMessage& msg)
{
    switch (static_cast<MainId>(msg.Id)) {
    case idPlainSound:
    case idBeep: break; // reports nobody follows
    case idOpen: RenderOpen(msg); break;
    case idDoorOpened: RenderDoorOpened(msg); break;
    case idClose: RenderClose(msg); break;
    case idControlsOff: RenderControlsOff(msg); break;
    case idPowerOff: RenderPowerOff(msg); break;
    case idFadeOut: RenderFadeOut(msg); break;
    case idReveal: RenderReveal(msg); break;
    case idUnsolvable: RenderUnsolvable(msg); break;
    case idGridPicture: RenderGridPicture(msg); break;
    case idPlaced: RenderPlaced(msg); break;
    case idRefused: RenderRefused(msg); break;
    case idClear: RenderClear(msg); break;
    case idShowPlaced: RenderShowPlaced(msg); break;
    case idButtonLook: RenderButtonLook(msg); break;
    case idRoundButtons: RenderRoundButtons(msg); break;
    }
    if (msg.Phase == rpCue) return; // a bare request never presents
    // The mark goes onto Image before the update, so both reach the screen together.
    RefreshCellMarker();
    Image->Update();
}

void TfMain::RenderOpen(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        StartRendering(SequenceOf(idOpen));
    } else if (msg.Phase == rpStep) {
        PostRender(fDoor, TfDoor::idOpen, 0);
    }
}

void TfMain::RenderDoorOpened(const TRenderMessage& msg) // wait, then activate the controls
{
    if (msg.Phase == rpCue) {
        StartRendering(SequenceOf(idDoorOpened));
    } else if (msg.Phase == rpBegin) {
        // Waiting in the begin phase holds back the step that lights the controls.
        platform::TheScheduler().Pause(TheChoreography().Wait(PhaseWait));
    } else if (msg.Phase == rpStep) {
        PostRender(fNumberButtons, TfNumberButtons::idUncover, 0);
        PostRender(fCommandButtons, TfCommandButtons::idLightButtons, 0);
    }
}

void TfMain::RenderClose(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        StartRendering(SequenceOf(idClose));
    } else if (msg.Phase == rpStep) {
        PostRender(fNumberButtons, TfNumberButtons::idSwitchOff, 0);
        PostRender(fCommandButtons, TfCommandButtons::idSwitchOff, 0);
    }
}

void TfMain::RenderControlsOff(const TRenderMessage& msg) // wait, then close the door
{
    if (msg.Phase == rpCue) {
        StartRendering(SequenceOf(idControlsOff));
    } else if (msg.Phase == rpBegin) {
        platform::TheScheduler().Pause(TheChoreography().Wait(PhaseWait));
    } else if (msg.Phase == rpStep) {
        PostRender(fDoor, TfDoor::idClose, 0);
    }
}

void TfMain::RenderPowerOff(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        StartRendering(SequenceOf(idPowerOff));
    } else if (msg.Phase == rpBegin) {
        // Started before the pause, so the sound is under way while the thread waits.
        PlayEffect(idPlainSound, "SHUTDOWN", 1.0);
        platform::TheScheduler().Pause(TheChoreography().Wait(PhaseWait));
    } else if (msg.Phase == rpStep) {
        PostRender(fHAL, TfHAL::idStopDave, 0);
        if (fDoor && fDoor->Opened) PostRender(this, idClose, 0);
    }
}

void TfMain::RenderFadeOut(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) { // the request's Data is the interval
        // The table's interval is 0, so the steps are passed with the requested one: a Data of 20
        // makes 255 steps last 255 x 20 = 5100.
        StartRendering(idFadeOut, SequenceOf(idFadeOut).Steps, 0, msg.Data);
    } else if (msg.Phase == rpBegin) {
        FadeOutBegin();
    } else if (msg.Phase == rpStep) {
        Image->Opacity = static_cast<std::uint8_t>(RampDown(msg, 255)); // written first, then shown by the clear
        Image->Clear(false);
    }
}

void TfMain::RenderGridPicture(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) {
        // Needed for this single step, so the bitmap is local and freed at once.
        auto grid = LoadPngToBmp("GRID");
        Image->Draw(grid.get(), Rect(0, 0, 270, 270), Grid.BoundsRect(), dmOver, 255);
    }
}

void TfMain::RenderButtonLook(const TRenderMessage& msg)
{
    RedrawButton(msg, SequenceOf(idButtonLook), [this](TSpeedButton& button) { DrawButtonLook(button); });
}

void TfMain::RenderRoundButtons(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) {
        for (const auto& button : Buttons()) {
            Image->Draw(round_button_.get(), Rect(0, 0, 30, 30), button->BoundsRect(), dmOver, 255);
        }
    } else if (msg.Phase == rpEnd) {
        Image->Push(); // the composed picture becomes the background
        // Enabled only after the push: a halo drawn earlier would become part of the background
        // and could not be cleared away.
        bOff->SetEnabled(true);
        bPlay->SetEnabled(true);
    }
}

void TfMain::DrawButtonLook(TSpeedButton& button)
{
    // The 50x50 halo reaches 10 pixels past the 30x30 button on each side: OFF at 25,24 gets one
    // from 15,14.
    const QRect halo = CenterRect(button.BoundsRect(), QRect(0, 0, 50, 50));
    if (button.Enabled()) {
        const Bitmap32* image = button.Down() ? round_purple_shade_.get() : round_purple_.get();
        Image->Draw(image, BitmapRect(*image), halo, dmClearRect, 150);
    } else {
        Image->ClearRect(halo, false);
    }
}

// Turns the door and both panels into part of this window's picture, so that one opacity fades
// them all. The console is hidden without being copied and does not fade.
void TfMain::FadeOutBegin()
{
    AbsorbWindow(*fDoor);
    AbsorbWindow(*fNumberButtons);
    AbsorbWindow(*fCommandButtons);
    fDisplay->Hide();
    Image->Push();
    // Shown before the real windows hide, so their copies are already in place and nothing blinks
    // out.
    Image->Update();
    fDoor->Window().Hide();
    fNumberButtons->Window().Hide();
    fCommandButtons->Window().Hide();
}
