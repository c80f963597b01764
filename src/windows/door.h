// SPDX-License-Identifier: GPL-3.0-or-later
// The door panel: a sliding pad over the main window's grid. Opening runs
// the lock lights and slides the pad down, then tells the main window;
// closing runs the same backwards. It takes no input of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/bitmap32.h"
#include "render/layered_form.h"
#include "windows/layout.h"

class TfDoor : public TfLayeredForm {
public:
    // Ids of the door's sequences; the numbers are what other windows post.
    enum DoorId : std::uint8_t {
        idPlainSound = 0, // the reports of the lock and slide sounds, not followed
        idStartUp = 52,
        idOpen = 53, // bare request from the main window
        idOpenRedOn = 54,
        idOpenRedOff = 55,
        idLightOn = 56,
        idSlideOpen = 57,
        idClose = 62, // bare request from the main window
        idSlideClosed = 63,
        idLightOff = 64,
        idCloseRedOn = 65,
        idCloseRedOff = 66,
    };
    using IdType = DoorId; // what PostRender and the tests take for this window

    // The names of the Ids, for traces.
    static constexpr platform::IdName IdNames[] = {
        {idPlainSound, "idPlainSound"}, {idStartUp, "idStartUp"},       {idOpen, "idOpen"},
        {idOpenRedOn, "idOpenRedOn"},   {idOpenRedOff, "idOpenRedOff"}, {idLightOn, "idLightOn"},
        {idSlideOpen, "idSlideOpen"},   {idClose, "idClose"},           {idSlideClosed, "idSlideClosed"},
        {idLightOff, "idLightOff"},     {idCloseRedOn, "idCloseRedOn"}, {idCloseRedOff, "idCloseRedOff"},
    };

    // The door's sequences: the lock light by five clicks, its fading, the
    // panel light and the slide, 40 ms a step either way.
    static constexpr TSequence<DoorId> Sequences[] = {
        {idStartUp, "idStartUp", 1, 40},
        {idOpen, "idOpen", 1, 40},
        {idOpenRedOn, "idOpenRedOn", 5, 40, TPace::Each},
        {idOpenRedOff, "idOpenRedOff", 10, 40},
        {idLightOn, "idLightOn", 40, 40},
        {idSlideOpen, "idSlideOpen", 40, 40},
        {idClose, "idClose", 1, 40},
        {idSlideClosed, "idSlideClosed", 40, 40},
        {idLightOff, "idLightOff", 40, 40},
        {idCloseRedOn, "idCloseRedOn", 5, 40, TPace::Each},
        {idCloseRedOff, "idCloseRedOff", 10, 40},
    };
    static consteval const TSequence<DoorId>& SequenceOf(DoorId id) { return FindSequence(Sequences, id); }

    static constexpr int ClientWidth = layout::DoorSize.width();
    static constexpr int ClientHeight = layout::DoorSize.height();
    // Blocking pauses between the phases, on the user-interface thread.
    static constexpr std::uint32_t PhaseWait = 1000;

    TfDoor();

    void FormCreate() override;
    void FormDestroy() override;
    void Render(TRenderMessage& msg) override;

    // True once an opening has ended, false again once a closing has ended.
    bool Opened = false;
    // An opening or a closing runs.
    bool Moving() const { return moving_; }

private:
    // The request rule: open only when closed, close only when open, and
    // never while the pad moves.
    void RequestMove(DoorId id);
    // The messages of one Id each, every phase, the bare request included;
    // the red light comes on the same way on opening and on closing.
    void RenderStartUp(const TRenderMessage& msg);
    void RenderOpen(const TRenderMessage& msg);
    void RenderRedLightOn(const TRenderMessage& msg, const TSequence<DoorId>& next);
    void RenderOpenRedOff(const TRenderMessage& msg);
    void RenderLightOn(const TRenderMessage& msg);
    void RenderSlideOpen(const TRenderMessage& msg);
    void RenderClose(const TRenderMessage& msg);
    void RenderSlideClosed(const TRenderMessage& msg);
    void RenderLightOff(const TRenderMessage& msg);
    void RenderCloseRedOff(const TRenderMessage& msg);
    void DrawRedLightOff(const TRenderMessage& msg);
    // The pad `off` pixels down from closed, under the panel light.
    void DrawSlidingDoor(int off);
    // How far the pad slides.
    int Travel() const;

    std::unique_ptr<Bitmap32> DoorFrame, DoorLight, DoorRedLight, Door;
    bool moving_ = false;
};

static_assert(platform::UniqueIds(TfDoor::IdNames) && NamedAsIds(TfDoor::Sequences, TfDoor::IdNames));
