// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/hal.h"

#include "console/display.h"
#include "console/texts.h"
#include "platform/desktop.h"
#include "render/choreography.h"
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
    LoadPngsToBmps({{Hal, "HAL"}, {HalTalking, "HAL_TALKING"}, {HalOff, "HAL_OFF"}, {Star, "STAR"}});
    // The lit panel is the background; the eye starts dark over it.
    Image->SetBackground(*Hal);
    Image->DrawBitmap(*HalOff, dmOver, 255);
    Image->Update();
}

void TfHAL::FormDestroy()
{
    ReleaseBitmaps({Hal, HalTalking, HalOff, Star});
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
    // A bare request never draws. Every other message starts from the lit
    // eye, which also puts out the glow, and copies the current Opacity into
    // the window's blend.
    const bool presents = msg.Phase != rpCue;
    if (presents) Image->Clear(false);
    switch (static_cast<HalId>(msg.Id)) {
    case idFirstVoice:
    case idLastVoice: Glow(msg); break; // the bounds of the voice lines, no line of their own
    case idJustWhat: RenderVoice(msg, "JUST_WHAT"); break;
    case idStopDave: RenderStopDave(msg); break;
    case idMyMindIsGoing: RenderMyMindIsGoing(msg); break;
    case idHelloDave: RenderVoice(msg, "HELLO_DAVE"); break;
    case idCannotDoThat: RenderVoice(msg, "I_CANNOT_DO_THAT"); break;
    case idJustOneMoment: RenderVoice(msg, "JUST_ONE_MOMENT"); break;
    case idInfoCompleted: RenderVoice(msg, "INFO_COMPLETED"); break;
    case idGoodAfternoon: RenderGoodAfternoon(msg); break;
    case idDaisy: RenderDaisy(msg); break;
    case idPowerOn: RenderPowerOn(msg); break;
    case idEyeFade: RenderEyeFade(msg); break;
    case idStarIn: RenderStarIn(msg); break;
    case idStarOut: RenderStarOut(msg); break;
    }
    if (presents) Image->Update();
}

// ------------------------------------------------------------ voice lines

void TfHAL::Glow(const TRenderMessage& msg)
{
    if (msg.Phase != rpSoundLevel) return;
    if (const std::uint8_t alpha = GlowAlpha(msg.Data)) {
        Image->DrawBitmap(*HalTalking, dmClearAll, alpha);
    }
}

void TfHAL::RenderVoice(const TRenderMessage& msg, const char* sound)
{
    if (msg.Phase == rpCue) {
        PlayEffect(msg.Id, sound, 1.0);
    } else {
        Glow(msg);
    }
}

// The power-off's lines follow each other; 75, 80 and 81 start only from
// this chain, never from a request.

void TfHAL::RenderStopDave(const TRenderMessage& msg)
{
    RenderVoice(msg, "STOP_DAVE");
    if (msg.Phase == rpSoundEnd) PlayEffect(idMyMindIsGoing, "MY_MIND_IS_GOING", 1.0);
}

void TfHAL::RenderMyMindIsGoing(const TRenderMessage& msg)
{
    Glow(msg);
    if (msg.Phase == rpSoundEnd) {
        // The main window fades over the last two sounds together.
        const std::int32_t both = SoundLength("GOOD_AFTERNOON") + SoundLength("DAISY");
        const auto interval = static_cast<std::uint32_t>(both / TfMain::SequenceOf(TfMain::idFadeOut).Steps);
        PlayEffect(idGoodAfternoon, "GOOD_AFTERNOON", 1.0);
        PostRender(fMain, TfMain::idFadeOut, interval);
    }
}

void TfHAL::RenderGoodAfternoon(const TRenderMessage& msg)
{
    Glow(msg);
    if (msg.Phase == rpSoundEnd) PlayEffect(idDaisy, "DAISY", 1.0);
}

void TfHAL::RenderDaisy(const TRenderMessage& msg)
{
    Glow(msg);
    if (msg.Phase == rpSoundStart) { // the eye fades out over the song
        const auto interval = static_cast<std::uint32_t>(SoundLength("DAISY") / FadeSteps);
        StartRendering(idEyeFade, FadeSteps, 0, interval);
    } else if (msg.Phase == rpSoundEnd) {
        platform::TheScheduler().Pause(TheChoreography().Wait(StarWait));
        StartRendering(SequenceOf(idStarIn));
    }
}

// -------------------------------------------------------------- sequences
// Opacity is set after the clear, so each Update shows the value the
// previous message set and an end shows the last one.

void TfHAL::RenderPowerOn(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        StartRendering(SequenceOf(idPowerOn));
    } else if (msg.Phase == rpBegin) {
        PrintLine(Text("PoweringOn"), true);
    } else if (msg.Phase == rpStep) { // the dark overlay fades out
        Image->DrawBitmap(*HalOff, dmClearAll, static_cast<std::uint8_t>(RampDown(msg, 255)));
    } else if (msg.Phase == rpEnd) {
        PostRender(this, idHelloDave, 0);
        PrintLine(Text("HelloDave"), true);
    }
}

void TfHAL::RenderEyeFade(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) {
        Image->Opacity = static_cast<std::uint8_t>(RampDown(msg, 255));
    }
}

void TfHAL::RenderStarIn(const TRenderMessage& msg)
{
    if (msg.Phase == rpBegin) { // the star replaces the panel, unseen at first
        Image->SetBackground(*Star);
        Image->Opacity = 0;
        Image->Clear(false);
    } else if (msg.Phase == rpStep) {
        Image->Opacity = static_cast<std::uint8_t>(RampUp(msg, 255));
    } else if (msg.Phase == rpEnd) {
        StartRendering(SequenceOf(idStarOut));
    }
}

void TfHAL::RenderStarOut(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) {
        Image->Opacity = static_cast<std::uint8_t>(RampDown(msg, 255));
    } else if (msg.Phase == rpEnd) {
        platform::TheScheduler().Pause(TheChoreography().Wait(StarWait));
        platform::TheDesktop().Quit();
    }
}
