// SPDX-License-Identifier: GPL-3.0-or-later
// The eye panel: speaks the voice lines the other windows ask for and glows
// with their loudness, lights the eye up at start, and carries the power-off
// through the song, the fade and the star to the end of the program.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/bitmap32.h"
#include "render/layered_form.h"
#include "windows/layout.h"

class TfHAL : public TfLayeredForm {
public:
    // Ids of the eye's sequences and voice lines; the numbers are what other
    // windows post. A voice line's reports come back under its request's Id.
    enum HalId : std::uint8_t {
        idFirstVoice = 72,    // the glow follows every sound Id from here...
        idJustWhat = 73,      // mouse onto OFF
        idStopDave = 74,      // power-off starts here
        idMyMindIsGoing = 75, // chained after 74
        idHelloDave = 76,     // end of the power-on
        idCannotDoThat = 77,  // refused drop, unsolvable grid
        idJustOneMoment = 78, // PLAY, start of the reveal
        idInfoCompleted = 79, // reveal complete
        idGoodAfternoon = 80, // chained after 75, with the main window's fade
        idDaisy = 81,         // the song, chained after 80
        idLastVoice = 82,     // ...to here
        idPowerOn = 92,
        idEyeFade = 97,
        idStarIn = 102,
        idStarOut = 103,
    };
    using IdType = HalId; // what PostRender and the tests take for this window

    // The names of the Ids, for traces.
    static constexpr platform::IdName IdNames[] = {
        {idFirstVoice, "idFirstVoice"},
        {idJustWhat, "idJustWhat"},
        {idStopDave, "idStopDave"},
        {idMyMindIsGoing, "idMyMindIsGoing"},
        {idHelloDave, "idHelloDave"},
        {idCannotDoThat, "idCannotDoThat"},
        {idJustOneMoment, "idJustOneMoment"},
        {idInfoCompleted, "idInfoCompleted"},
        {idGoodAfternoon, "idGoodAfternoon"},
        {idDaisy, "idDaisy"},
        {idLastVoice, "idLastVoice"},
        {idPowerOn, "idPowerOn"},
        {idEyeFade, "idEyeFade"},
        {idStarIn, "idStarIn"},
        {idStarOut, "idStarOut"},
    };

    // The eye's sequences. The fade of the eye lasts the song: its interval
    // is the song's length over its steps.
    static constexpr TSequence<HalId> Sequences[] = {
        {idPowerOn, "idPowerOn", 100, 40},
        {idEyeFade, "idEyeFade", 255, 0, TPace::AlongSound},
        {idStarIn, "idStarIn", 15, 40},
        {idStarOut, "idStarOut", 50, 40},
    };
    static consteval const TSequence<HalId>& SequenceOf(HalId id) { return FindSequence(Sequences, id); }

    static constexpr int ClientWidth = layout::EyeSize.width();
    static constexpr int ClientHeight = layout::EyeSize.height();
    // Levels of the glow: none below the first, full from the second on.
    static constexpr std::uint32_t GlowThreshold = 8000;
    static constexpr std::uint32_t GlowFull = 13000;
    // Blocking pauses of the ending, on the user-interface thread.
    static constexpr std::uint32_t StarWait = 2000;

    TfHAL();

    void FormCreate() override;
    void FormDestroy() override;
    void Render(TRenderMessage& msg) override;

    // The glow's alpha for a sound level; 0 means no glow.
    static std::uint8_t GlowAlpha(std::uint32_t level);

private:
    // The messages of one Id each, every phase, the bare request included.
    // A voice line's request plays its sound (given here) and its level
    // makes the eye glow.
    void RenderVoice(const TRenderMessage& msg, const char* sound);
    void RenderStopDave(const TRenderMessage& msg);
    void RenderMyMindIsGoing(const TRenderMessage& msg);
    void RenderGoodAfternoon(const TRenderMessage& msg);
    void RenderDaisy(const TRenderMessage& msg);
    void RenderPowerOn(const TRenderMessage& msg);
    void RenderEyeFade(const TRenderMessage& msg);
    void RenderStarIn(const TRenderMessage& msg);
    void RenderStarOut(const TRenderMessage& msg);
    // The glow over a sound's level report.
    void Glow(const TRenderMessage& msg);

    std::unique_ptr<Bitmap32> Hal, HalTalking, HalOff, Star;
};

static_assert(platform::UniqueIds(TfHAL::IdNames) && NamedAsIds(TfHAL::Sequences, TfHAL::IdNames));
