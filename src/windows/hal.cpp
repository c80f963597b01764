// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/hal.h"

#include "console/display.h"
#include "console/texts.h"
#include "platform/desktop.h"
#include "sound/effects.h"
#include "windows/forms.h"
#include "windows/main_form.h"

namespace {

constexpr std::uint8_t FadeSteps = TfHAL::SequenceOf(TfHAL::idEyeFade).Steps;

using console::PrintLine;

} // namespace

TfHAL::TfHAL() : TfLayeredForm(QStringLiteral("fHAL"), {ClientWidth, ClientHeight}, platform::WindowRole::Satellite)
{
    SetAccessibleName(QStringLiteral("Eye"));
    Window().SetStayOnTop(true);
    // A double click of the left button anywhere on the panel ends the
    // program straight away, without sound or fade, even during a search.
    Window().AddWayOut(platform::WayOut::DoubleClick);
}

void TfHAL::FormCreate()
{
    TfLayeredForm::FormCreate();
    Hal = LoadPngToBmp("HAL");
    HalTalking = LoadPngToBmp("HAL_TALKING");
    HalOff = LoadPngToBmp("HAL_OFF");
    Star = LoadPngToBmp("STAR");
    // The lit panel is the background; the eye starts dark over it.
    Image->SetBackground(*Hal);
    Image->DrawBitmap(*HalOff, dmOver, 255);
    Image->Update();
}

void TfHAL::FormDestroy()
{
    Hal.reset();
    HalTalking.reset();
    HalOff.reset();
    Star.reset();
    TfLayeredForm::FormDestroy();
}

std::uint8_t TfHAL::GlowAlpha(std::uint32_t level)
{
    if (level < GlowThreshold) {
        return 0;
    }
    const std::uint32_t alpha = level * 255 / GlowFull;
    return static_cast<std::uint8_t>(alpha > 255 ? 255 : alpha);
}

void TfHAL::Render(TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        // A bare request never draws. 75, 80 and 81 start only from the chain.
        switch (msg.Id) {
        case idJustWhat: PlayEffect(idJustWhat, "JUST_WHAT", 1.0); break;
        case idStopDave: PlayEffect(idStopDave, "STOP_DAVE", 1.0); break;
        case idHelloDave: PlayEffect(idHelloDave, "HELLO_DAVE", 1.0); break;
        case idCannotDoThat: PlayEffect(idCannotDoThat, "I_CANNOT_DO_THAT", 1.0); break;
        case idJustOneMoment: PlayEffect(idJustOneMoment, "JUST_ONE_MOMENT", 1.0); break;
        case idInfoCompleted: PlayEffect(idInfoCompleted, "INFO_COMPLETED", 1.0); break;
        case idPowerOn: StartRendering(SequenceOf(idPowerOn)); break;
        default: break;
        }
        return;
    }

    // Every other message starts from the lit eye, which also puts out the
    // glow, and copies the current Opacity into the window's blend.
    Image->Clear(false);

    if (msg.Id >= idFirstVoice && msg.Id <= idLastVoice) {
        switch (msg.Phase) {
        case rpSoundStart:
            if (msg.Id == idDaisy) { // the eye fades out over the song
                const auto interval = static_cast<std::uint32_t>(SoundLength("DAISY") / FadeSteps);
                StartRendering(idEyeFade, FadeSteps, 0, interval);
            }
            break;
        case rpSoundLevel:
            if (const std::uint8_t alpha = GlowAlpha(msg.Data)) {
                Image->DrawBitmap(*HalTalking, dmClearAll, alpha);
            }
            break;
        case rpSoundEnd:
            switch (msg.Id) {
            case idStopDave: PlayEffect(idMyMindIsGoing, "MY_MIND_IS_GOING", 1.0); break;
            case idMyMindIsGoing: {
                // The main window fades over the last two sounds together.
                const std::int32_t both = SoundLength("GOOD_AFTERNOON") + SoundLength("DAISY");
                const auto interval = static_cast<std::uint32_t>(both / TfMain::SequenceOf(TfMain::idFadeOut).Steps);
                PlayEffect(idGoodAfternoon, "GOOD_AFTERNOON", 1.0);
                PostRender(fMain, TfMain::idFadeOut, interval);
                break;
            }
            case idGoodAfternoon: PlayEffect(idDaisy, "DAISY", 1.0); break;
            case idDaisy:
                platform::TheScheduler().Pause(StarWait);
                StartRendering(SequenceOf(idStarIn));
                break;
            default: break;
            }
            break;
        default: break;
        }
    } else {
        // Opacity is set after the clear, so each Update shows the value the
        // previous message set and an end shows the last one.
        switch (msg.Id) {
        case idPowerOn:
            if (msg.Phase == rpBegin) {
                PrintLine(Text("PoweringOn"), true);
            } else if (msg.Phase == rpStep) { // the dark overlay fades out
                Image->DrawBitmap(*HalOff, dmClearAll, static_cast<std::uint8_t>(RampDown(msg, 255)));
            } else if (msg.Phase == rpEnd) {
                PostRender(this, idHelloDave, 0);
                PrintLine(Text("HelloDave"), true);
            }
            break;
        case idEyeFade:
            if (msg.Phase == rpStep) {
                Image->Opacity = static_cast<std::uint8_t>(RampDown(msg, 255));
            }
            break;
        case idStarIn:
            if (msg.Phase == rpBegin) { // the star replaces the panel, unseen at first
                Image->SetBackground(*Star);
                Image->Opacity = 0;
                Image->Clear(false);
            } else if (msg.Phase == rpStep) {
                Image->Opacity = static_cast<std::uint8_t>(RampUp(msg, 255));
            } else if (msg.Phase == rpEnd) {
                StartRendering(SequenceOf(idStarOut));
            }
            break;
        case idStarOut:
            if (msg.Phase == rpStep) {
                Image->Opacity = static_cast<std::uint8_t>(RampDown(msg, 255));
            } else if (msg.Phase == rpEnd) {
                platform::TheScheduler().Pause(StarWait);
                platform::TheDesktop().Quit();
            }
            break;
        default: break;
        }
    }
    Image->Update();
}
