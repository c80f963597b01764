// SPDX-License-Identifier: GPL-3.0-or-later
// The drop effect: a short-lived window over a grid cell that zooms the big
// digit down onto the cell and lets a ripple spread from it, or, for delete,
// closes a ripple in on the cell. It releases itself when its last sequence
// ends; several may be alive at once. It only shows: the pointer and the
// clicks pass through it to the grid.
#pragma once

#include <QRect>
#include <cstdint>
#include <memory>

#include "imaging/bitmap32.h"
#include "render/layered_form.h"
#include "windows/layout.h"
#include "windows/main_form.h"
#include "windows/number_buttons.h"

class TfDropNumber : public TfLayeredForm {
public:
    // Ids of the drop window's sequences, all started by the window itself.
    enum DropId : std::uint8_t {
        idZoom = 0,         // the big digit shrinks onto the cell
        idDeleteRipple = 1, // the ripple closes in on the cell
        idRipple = 40,      // the ripple spreads out from the cell and fades
    };
    using IdType = DropId; // what PostRender and the tests take for this window

    // The names of the Ids, for traces.
    static constexpr platform::IdName IdNames[] = {
        {idZoom, "idZoom"},
        {idDeleteRipple, "idDeleteRipple"},
        {idRipple, "idRipple"},
    };

    // The drop window's sequences, 40 ms a step.
    static constexpr TSequence<DropId> Sequences[] = {
        {idZoom, "idZoom", 15, 40},
        {idDeleteRipple, "idDeleteRipple", 15, 40},
        {idRipple, "idRipple", 20, 40},
    };
    static consteval const TSequence<DropId>& SequenceOf(DropId id) { return FindSequence(Sequences, id); }

    static constexpr int ClientWidth = layout::DropSize.width();
    static constexpr int ClientHeight = layout::DropSize.height();
    static constexpr int DeleteNumber = TfNumberButtons::DeleteTag;

    // Opens the drop of `drop.Number` (1 to 9, or 99 for delete) over the
    // cell at `cell_rect` on the screen; the end of a digit's zoom hands
    // `drop` back to the main window. The window owns itself; the pointer is
    // only valid until its last sequence ends.
    static TfDropNumber* Open(QRect cell_rect, const TDropOutcome& drop);
    // Frees the drops still alive (at the end of the program).
    static void CloseAll();
    // How many drops are alive.
    static int AliveCount();
    // Moves every drop alive by `offset`, with the console they fall on.
    static void MoveAll(QPoint offset);

    // Use Open: the window must be created through it to release itself.
    TfDropNumber(const TDropOutcome& drop, QRect cell_rect);

    void FormDestroy() override;
    void Render(TRenderMessage& msg) override;

    std::int32_t CellWidth = 0;
    std::int32_t CellHeight = 0;
    std::unique_ptr<Bitmap32> BigDigit; // none for delete
    std::unique_ptr<Bitmap32> Ripple;

private:
    TDropOutcome drop_;
    // Asks to be destroyed once the message being handled is over.
    void Release();
    // The messages of one Id each.
    void RenderZoom(const TRenderMessage& msg);
    void RenderDeleteRipple(const TRenderMessage& msg);
    void RenderRipple(const TRenderMessage& msg);
    // The window's client size.
    QSize Size() const { return {Width(), Height()}; }
    // The window's whole rectangle moved each way towards the centre by the
    // ramp of the step, towards the cell.
    QRect Shrunk(const TRenderMessage& msg, QSize from, bool closing) const;
};

static_assert(platform::UniqueIds(TfDropNumber::IdNames) && NamedAsIds(TfDropNumber::Sequences, TfDropNumber::IdNames));
