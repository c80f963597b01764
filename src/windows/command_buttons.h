// SPDX-License-Identifier: GPL-3.0-or-later
// The command panel: Load, Save, New and Ignation, lit one by one when the
// controls are activated.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>

#include "imaging/bitmap32.h"
#include "render/layered_form.h"
#include "windows/forms.h"
#include "windows/layout.h"

class TfCommandButtons : public TfLayeredForm {
public:
    // Ids of the command panel's sequences; 6 and 9 are what the main window posts.
    enum CommandId : std::uint8_t {
        idPlainSound = 0,   // the reports of the beep, not followed
        idBeep = 1,         // a button pressed (TSpeedButton::idPressed)
        idLightButtons = 6, // buttons lit one by one
        idSwitchOff = 9,    // buttons switched off one by one
        idRedraw = 41,      // a button's state changed (TSpeedButton::idLookChanged)
        idStartUp = 42,     // sockets under the buttons
    };
    using IdType = CommandId; // what PostRender and the tests take for this window

    // The names of the Ids, for traces.
    static constexpr platform::IdName IdNames[] = {
        {idPlainSound, "idPlainSound"}, {idBeep, "idBeep"},     {idLightButtons, "idLightButtons"},
        {idSwitchOff, "idSwitchOff"},   {idRedraw, "idRedraw"}, {idStartUp, "idStartUp"},
    };

    // The command panel's sequences: its buttons lit and switched off one a
    // step, 200 ms apart.
    static constexpr std::uint8_t ButtonCount = std::size(layout::CommandButtons);
    static constexpr TSequence<CommandId> Sequences[] = {
        {idLightButtons, "idLightButtons", ButtonCount, 200, TPace::Each},
        {idSwitchOff, "idSwitchOff", ButtonCount, 200, TPace::Each},
        {idRedraw, "idRedraw", 1, 40},
        {idStartUp, "idStartUp", 1, 40},
    };
    static consteval const TSequence<CommandId>& SequenceOf(CommandId id) { return FindSequence(Sequences, id); }

    static constexpr int ClientWidth = layout::CommandsSize.width();
    static constexpr int ClientHeight = layout::CommandsSize.height();

    TfCommandButtons();

    void FormCreate() override;
    void FormDestroy() override;
    void Render(TRenderMessage& msg) override;

    // Enables or disables every button at once, in creation order.
    void EnableCommands(bool enable);

    void bLoadClick();
    void bSaveClick();
    void bNewClick();
    // The commands go dark at once, before the solve blocks the program.
    void bIgnationClick();

    // In creation order, which is the order of lighting.
    TSpeedButton* bLoad = nullptr;
    TSpeedButton* bSave = nullptr;
    TSpeedButton* bNew = nullptr;
    TSpeedButton* bIgnation = nullptr;

private:
    // The messages of one Id each, every phase, the bare request included.
    void RenderStartUp(const TRenderMessage& msg);
    void RenderLightButtons(const TRenderMessage& msg);
    void RenderSwitchOff(const TRenderMessage& msg);
    void DrawButton(TSpeedButton& button);

    std::unique_ptr<Bitmap32> CommandBtnBk, SquareBtn, SquareRedBtn, SquareOrangeBtn, SquareGreenBtn;
    // Until the start-up picture is saved the Background is the bare plate,
    // so a disabled button's redraw must not clear its socket away.
    bool started_up_ = false;
};

static_assert(platform::UniqueIds(TfCommandButtons::IdNames) &&
              NamedAsIds(TfCommandButtons::Sequences, TfCommandButtons::IdNames));
static_assert(int{TfCommandButtons::idBeep} == TSpeedButton::idPressed &&
              int{TfCommandButtons::idRedraw} == TSpeedButton::idLookChanged);
