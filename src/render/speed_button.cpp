// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/speed_button.h"

#include "render/layered_form.h"

// Keeps a button's state and tells the parent window of it by posted messages. Going down, or
// changing group or all-up, runs through UpdateExclusive to the parent's NotifyButtonPressed,
// which calls ButtonPressed on every button of the window; there the others of the group give way.
// A click needs the press to have set dragging_, without which a release only reports.
TSpeedButton::TSpeedButton(TfLayeredForm& parent, QString name, QRect bounds)
    : parent_(parent), name_(std::move(name)), bounds_(bounds), data_id_(parent.AdoptButton(this))
{ }

void TSpeedButton::Report()
{
    PostRenderMessage(parent_.Handle(), idLookChanged, data_id_);
}

void TSpeedButton::SetEnabled(bool value)
{
    enabled_ = value;
    if (!value) {
        // Ends a press in progress, so the release still to come is no click.
        pressed_ = dragging_ = false;
    }
    Report(); // also when nothing changed
}

void TSpeedButton::SetDown(bool value)
{
    if (group_index_ == 0) {
        value = false;
    }
    if (value == down_) {
        return;
    }
    if (down_ && !allow_all_up_) {
        return; // the last button of a group without all-up stays down
    }
    down_ = value;
    if (value) {
        UpdateExclusive();
    }
}

void TSpeedButton::SetGroupIndex(int value)
{
    if (group_index_ != value) {
        group_index_ = value;
        UpdateExclusive();
    }
}

void TSpeedButton::SetAllowAllUp(bool value)
{
    if (allow_all_up_ != value) {
        allow_all_up_ = value;
        UpdateExclusive();
    }
}

void TSpeedButton::UpdateExclusive()
{
    if (group_index_ != 0) {
        parent_.NotifyButtonPressed(group_index_, this);
    }
}

void TSpeedButton::ButtonPressed(int group, const TSpeedButton* sender)
{
    if (group == group_index_ && sender != this && sender->Down() && down_) {
        // Set directly, since SetDown would refuse to raise a button while all-up is not allowed.
        down_ = false;
    }
    if (group == group_index_ && sender != this) {
        allow_all_up_ = sender->AllowAllUp();
    }
    Report(); // every button of the window reports, whatever its group
}

void TSpeedButton::MouseDown(const platform::MouseEvent& event)
{
    PostRenderMessage(parent_.Handle(), idPressed, 0); // before anything else: the beep
    if (event.button == platform::MouseButton::Left && enabled_) {
        pressed_ = !down_;
        dragging_ = true;
    }
}

void TSpeedButton::MouseUp(const platform::MouseEvent& event)
{
    if (dragging_) {
        dragging_ = false;
        pressed_ = false;
        const bool inside = event.x >= 0 && event.x < bounds_.width() && event.y >= 0 && event.y <= bounds_.height();
        if (group_index_ != 0 && inside) {
            // Before OnClick, so the handler sees the new state. Without all-up, a click on the
            // button already down changes nothing here, yet OnClick still runs.
            SetDown(!down_);
        }
        if (inside && OnClick) {
            OnClick(*this);
        }
    }
    Report();
}

void TSpeedButton::MouseEnter()
{
    if (OnMouseEnter) {
        OnMouseEnter(*this);
    }
}
