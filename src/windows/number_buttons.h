// SPDX-License-Identifier: GPL-3.0-or-later
// The number palette: nine digit buttons and a delete button under a cover
// that fades and slides away when the controls are activated.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>

#include "imaging/bitmap32.h"
#include "render/layered_form.h"
#include "windows/forms.h"
#include "windows/layout.h"

class TfNumberButtons : public TfLayeredForm {
public:
    // Ids of the palette's sequences; 6 and 9 are what the main window posts.
    enum NumberId : std::uint8_t {
        idPlainSound = 0,   // the reports of the slide and the beep, not followed
        idBeep = 1,         // a button pressed (TSpeedButton::idPressed)
        idUncover = 6,      // the opaque cover fades into the translucent one
        idCoverAway = 7,    // the translucent cover slides away to the left
        idLightButtons = 8, // buttons lit one by one
        idSwitchOff = 9,    // buttons switched off one by one
        idCoverBack = 10,   // the translucent cover grows back from the left
        idCover = 11,       // and fades into the opaque one
        idRedraw = 41,      // a button's state changed (TSpeedButton::idLookChanged)
        idStartUp = 42,     // sockets under the buttons, then the cover
    };
    using IdType = NumberId; // what PostRender and the tests take for this window

    // The names of the Ids, for traces.
    static constexpr platform::IdName IdNames[] = {
        {idPlainSound, "idPlainSound"},
        {idBeep, "idBeep"},
        {idUncover, "idUncover"},
        {idCoverAway, "idCoverAway"},
        {idLightButtons, "idLightButtons"},
        {idSwitchOff, "idSwitchOff"},
        {idCoverBack, "idCoverBack"},
        {idCover, "idCover"},
        {idRedraw, "idRedraw"},
        {idStartUp, "idStartUp"},
    };

    // The palette's sequences: the cover's fades and slides at 40 ms a step,
    // its buttons lit and switched off one a step, 100 ms apart.
    static constexpr std::uint8_t ButtonCount = std::size(layout::PaletteButtons);
    static constexpr TSequence<NumberId> Sequences[] = {
        {idUncover, "idUncover", 30, 40},
        {idCoverAway, "idCoverAway", 50, 40},
        {idLightButtons, "idLightButtons", ButtonCount, 100, TPace::Each},
        {idSwitchOff, "idSwitchOff", ButtonCount, 100, TPace::Each},
        {idCoverBack, "idCoverBack", 50, 40},
        {idCover, "idCover", 30, 40},
        {idRedraw, "idRedraw", 1, 40},
        {idStartUp, "idStartUp", 1, 40},
    };
    static consteval const TSequence<NumberId>& SequenceOf(NumberId id) { return FindSequence(Sequences, id); }
    // The pauses between the cover's moves, on the user-interface thread.
    static constexpr std::uint32_t CoverWait = 500;
    static constexpr std::uint32_t SwitchedOffWait = 1000;

    static constexpr int ClientWidth = layout::PaletteSize.width();
    static constexpr int ClientHeight = layout::PaletteSize.height();
    static constexpr int DeleteTag = 99;

    // Where the palette stands in its activation cycle. Starting up ends
    // inactive, with the cover on.
    enum class TState : std::uint8_t { StartingUp, Inactive, Activating, Active, Deactivating };

    TfNumberButtons();

    void FormCreate() override;
    void FormDestroy() override;
    void Render(TRenderMessage& msg) override;

    // Releases every button and enables or disables it, in creation order;
    // the selection of the main window stays as it is. During a change of
    // state only the buttons on the lit side follow.
    void EnableNumbers(bool enable);
    // Every palette button: the main window's selection becomes the button's number.
    void bNbClick(TSpeedButton& sender);

    TState State() const { return state_; }
    // Lit, or on the way there with no switching off asked for meanwhile.
    bool HeadingOn() const;

    // In creation order, which is the order of lighting.
    TSpeedButton* bNb6 = nullptr;
    TSpeedButton* bNb8 = nullptr;
    TSpeedButton* bNb9 = nullptr;
    TSpeedButton* bNb5 = nullptr;
    TSpeedButton* bNb1 = nullptr;
    TSpeedButton* bNb3 = nullptr;
    TSpeedButton* bNb2 = nullptr;
    TSpeedButton* bNb4 = nullptr;
    TSpeedButton* bNb7 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr; // delete

private:
    // The request rule: a change starts only from rest in the other state;
    // during a change a request for the other state waits for its end.
    void RequestActivation(bool activate);
    // The messages of one Id each, every phase, the bare request included.
    void RenderStartUp(const TRenderMessage& msg);
    void RenderUncover(const TRenderMessage& msg);
    void RenderCoverAway(const TRenderMessage& msg);
    void RenderLightButtons(const TRenderMessage& msg);
    void RenderSwitchOff(const TRenderMessage& msg);
    void RenderCoverBack(const TRenderMessage& msg);
    void RenderCover(const TRenderMessage& msg);
    void TurnButton(int step, bool enabled);
    int CoverWidth() const;
    void DrawTransCover(int width, TDrawMode mode);
    void FinishTransition(TState reached);
    void DrawButton(TSpeedButton& button);

    std::unique_ptr<Bitmap32> NumberBtnBk, RoundButton, RoundBlue, NumberCover, NumberTransCover;
    TState state_ = TState::StartingUp;
    // A request for the other state made during a transition, carried out
    // when that transition ends.
    std::optional<bool> pending_activation_;
    // How many buttons the lighting or the switching off has reached, and
    // whether the lighting enables them (a solve may have disabled them).
    int turned_ = 0;
    bool numbers_wanted_ = true;
};

static_assert(platform::UniqueIds(TfNumberButtons::IdNames) &&
              NamedAsIds(TfNumberButtons::Sequences, TfNumberButtons::IdNames));
static_assert(int{TfNumberButtons::idBeep} == TSpeedButton::idPressed &&
              int{TfNumberButtons::idRedraw} == TSpeedButton::idLookChanged);
