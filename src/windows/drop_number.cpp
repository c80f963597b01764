// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/drop_number.h"

#include <algorithm>
#include <string>
#include <vector>

#include "imaging/rect.h"
#include "windows/forms.h"
#include "windows/main_form.h"

namespace {

// The drops alive. Whatever is left when the program's statics go is let go
// without destruction: the desktop and the clock may be gone by then.
struct AliveDrops {
    std::vector<FormPtr<TfDropNumber>> windows;
    ~AliveDrops()
    {
        for (auto& window : windows) (void)window.release();
    }
};

AliveDrops& Alive()
{
    static AliveDrops alive;
    return alive;
}

} // namespace

TfDropNumber* TfDropNumber::Open(QRect cell_rect, const TDropOutcome& drop)
{
    auto window = MakeForm<TfDropNumber>(drop, cell_rect);
    window->Window().Show();
    TfDropNumber* opened = window.get();
    Alive().windows.push_back(std::move(window));
    return opened;
}

void TfDropNumber::CloseAll()
{
    // Taken out first: a destruction must not find the list half changed.
    std::vector<FormPtr<TfDropNumber>> closing;
    closing.swap(Alive().windows);
    closing.clear();
}

int TfDropNumber::AliveCount()
{
    return static_cast<int>(Alive().windows.size());
}

void TfDropNumber::MoveAll(QPoint offset)
{
    for (const auto& window : Alive().windows) {
        const QPoint to = window->BoundsRect().topLeft() + offset;
        window->Window().Move(to.x(), to.y());
    }
}

TfDropNumber::TfDropNumber(const TDropOutcome& drop, QRect cell_rect)
    : TfLayeredForm("fDropNumber", {ClientWidth, ClientHeight}, platform::WindowRole::Effect), drop_(drop)
{
    const std::uint8_t number = drop.Number;
    // An effect: the pointer and the clicks go to the grid below, so the
    // next cell can be clicked while the drop still plays; the pointer
    // keeps the grid's cursor.
    CellWidth = cell_rect.width();
    CellHeight = cell_rect.height();
    const QRect placed = CenterRect(cell_rect, BoundsRect());
    Window().Move(placed.left(), placed.top());
    Ripple = LoadPngToBmp("WATERWAVE");
    if (number == DeleteNumber) {
        StartRendering(SequenceOf(idDeleteRipple));
    } else {
        BigDigit = LoadPngToBmp("Nb" + std::to_string(number) + "_big");
        StartRendering(SequenceOf(idZoom));
    }
}

void TfDropNumber::FormDestroy()
{
    BigDigit.reset();
    Ripple.reset();
    TfLayeredForm::FormDestroy();
}

void TfDropNumber::Release()
{
    // Destroyed by a task queued behind this message, never while one of
    // its own handlers still runs; a second release finds nothing to do.
    const platform::WindowHandle handle = Handle();
    platform::TheScheduler().PostTask([handle] {
        auto& windows = Alive().windows;
        const auto found = std::find_if(windows.begin(), windows.end(),
                                        [handle](const auto& window) { return window->Handle() == handle; });
        if (found != windows.end()) {
            FormPtr<TfDropNumber> closing = std::move(*found);
            windows.erase(found);
        }
    });
}

QRect TfDropNumber::Shrunk(const TRenderMessage& msg, QSize from, bool closing) const
{
    const int dx = (from.width() - CellWidth) / 2;
    const int dy = (from.height() - CellHeight) / 2;
    const int ax = closing ? RampUp(msg, dx) : RampDown(msg, dx);
    const int ay = closing ? RampUp(msg, dy) : RampDown(msg, dy);
    return Rect(ax, ay, from.width() - ax, from.height() - ay);
}

void TfDropNumber::Render(TRenderMessage& msg)
{
    // The window takes no requests: it starts its own sequences, and every
    // message presents.
    switch (static_cast<DropId>(msg.Id)) {
    case idZoom: RenderZoom(msg); break;
    case idDeleteRipple: RenderDeleteRipple(msg); break;
    case idRipple: RenderRipple(msg); break;
    }
    Image->Update();
}

void TfDropNumber::RenderZoom(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) { // the whole digit shrunk into a square closing in on the cell
        const QRect digit = BitmapRect(*BigDigit);
        Image->Draw(BigDigit.get(), digit, Shrunk(msg, digit.size(), true), dmClearAll, 255);
    } else if (msg.Phase == rpEnd) {
        StartRendering(SequenceOf(idRipple));
        if (fMain) fMain->DropFinished(drop_);
    }
}

void TfDropNumber::RenderDeleteRipple(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) { // the ripple closes in on the cell while it becomes opaque
        Image->Draw(Ripple.get(), Rect(0, 0, Width(), Height()), Shrunk(msg, Size(), true), dmClearAll,
                    static_cast<std::uint8_t>(RampUp(msg, 255)));
    } else if (msg.Phase == rpEnd) {
        Release();
    }
}

void TfDropNumber::RenderRipple(const TRenderMessage& msg)
{
    if (msg.Phase == rpStep) { // each square covers the last one, so only it is reset
        Image->Draw(Ripple.get(), Rect(0, 0, Width(), Height()), Shrunk(msg, Size(), false), dmClearRect,
                    static_cast<std::uint8_t>(RampDown(msg, 255)));
    } else if (msg.Phase == rpEnd) {
        Release();
    }
}
