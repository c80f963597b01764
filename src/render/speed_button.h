// SPDX-License-Identifier: GPL-3.0-or-later
// The speed button of the layered windows. The window never shows the
// button's own painting, so the button tells its window by render messages
// when its look may have changed: idPressed on a press (the beep),
// idLookChanged after a release, a group notice or a change of its enabled
// state. Every window with buttons names these two in its own Ids.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/desktop.h"

class TfLayeredForm;

class TSpeedButton {
public:
    // The Ids the button posts to its window.
    enum ButtonId : std::uint8_t {
        idPressed = 1,      // Data 0
        idLookChanged = 41, // Data is the button's DataId
    };

    // Creates the button on its window with the window's own defaults:
    // disabled, no group, all-up not allowed. The window owns it.
    TSpeedButton(TfLayeredForm& parent, QString name, QRect bounds);

    const QString& Name() const { return name_; }
    QRect BoundsRect() const { return bounds_; }
    // The Data that identifies this button in its window's messages.
    std::uint32_t DataId() const { return data_id_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Down() const { return down_; }
    void SetDown(bool value);
    int GroupIndex() const { return group_index_; }
    void SetGroupIndex(int value);
    bool AllowAllUp() const { return allow_all_up_; }
    void SetAllowAllUp(bool value);

    int Tag = 0;
    int NumGlyphs = 1;
    QString Caption;
    // What a screen reader says of the button (its caption when empty), and
    // what it does.
    QString AccessibleName;
    QString AccessibleHint;
    platform::CursorShape Cursor = platform::CursorShape::Arrow;
    std::function<void(TSpeedButton&)> OnClick;
    std::function<void(TSpeedButton&)> OnMouseEnter;

    // Mouse input in the button's own coordinates, from its window.
    void MouseDown(const platform::MouseEvent& event);
    void MouseUp(const platform::MouseEvent& event);
    void MouseEnter();
    // A button of `group` went down (the window tells every button).
    void ButtonPressed(int group, const TSpeedButton* sender);

private:
    void UpdateExclusive();
    void Report();

    TfLayeredForm& parent_;
    QString name_;
    QRect bounds_;
    std::uint32_t data_id_;
    bool enabled_ = true;
    bool down_ = false;
    bool pressed_ = false; // held down by the mouse
    bool dragging_ = false;
    int group_index_ = 0;
    bool allow_all_up_ = false;
};
