// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/layered_form.h"

#include "sound/effects.h"

// Binds a platform window to the scheduler and to the speed buttons it owns. Messages sent to
// handle_ arrive in HandleMessage, which adds the beep of a button press and passes them on to
// Render. Mouse events go to the topmost button under the pointer or to the form's own handlers;
// captured_ ties a press to its release, and hovered_ remembers the button last entered. Both
// point into buttons_ without owning. Image exists only between FormCreate and FormDestroy, so
// GetSurface must not be called outside that span.
TfLayeredForm::TfLayeredForm(const QString& name, QSize client_size, platform::WindowRole role)
    : client_size_(client_size), window_(platform::TheDesktop().CreateLayeredWindow(name, client_size, role, this)),
      handle_(platform::TheScheduler().Register(this))
{
    platform::TheScheduler().NameWindow(handle_, name.toStdString());
}

TfLayeredForm::~TfLayeredForm()
{
    // Done in the body, while window_ and buttons_ still exist: the members are destroyed only
    // after it.
    platform::TheScheduler().Unregister(handle_);
}

void TfLayeredForm::FormCreate()
{
    Image = std::make_unique<TLayeredImage>(window_.get(), true);
}

void TfLayeredForm::FormDestroy()
{
    // Image was given the bare window pointer and is declared before window_, so left to the
    // destructor it would go after the window.
    Image.reset();
}

void TfLayeredForm::HandleMessage(std::uint32_t wparam, std::uint32_t lparam)
{
    TRenderMessage msg = TRenderMessage::FromParams(wparam, lparam);
    if (!buttons_.empty() && msg.Id == TSpeedButton::idPressed) {
        PlayEffect(0, "BEEP", 1.0);
    }
    Render(msg);
    AccessibilityChanged();
}

std::vector<platform::AccessibleItem> TfLayeredForm::AccessibleItems() const
{
    std::vector<platform::AccessibleItem> items;
    for (const auto& button : buttons_) {
        platform::AccessibleItem item;
        item.role = platform::AccessibleRole::Button;
        item.name = !button->AccessibleName.isEmpty() ? button->AccessibleName
                    : !button->Caption.isEmpty()      ? button->Caption
                                                      : button->Name();
        item.description = button->AccessibleHint;
        item.rect = button->BoundsRect();
        item.enabled = button->Enabled();
        // SetDown keeps a button without a group up, so only grouped buttons are offered as
        // checkable.
        item.checkable = button->GroupIndex() != 0;
        item.pressed = button->Down();
        items.push_back(std::move(item));
    }
    return items;
}

void TfLayeredForm::AccessibilityChanged()
{
    window_->AccessibleChanged(AccessibleFocus());
}

void TfLayeredForm::StartRendering(std::uint8_t id, std::uint8_t count, std::uint32_t data, std::uint32_t interval)
{
    StartPaced(paces_[id], id, count, data, interval);
}

void TfLayeredForm::StartPaced(TPace pace, std::uint8_t id, std::uint8_t count, std::uint32_t data,
                               std::uint32_t interval)
{
    // When quick, 50 steps at 20 ms become 5 at 20 ms for a Ramp, 50 at 2 ms for an Each and 5 at
    // 200 ms for AlongSound.
    const TStepTiming timing = TheChoreography().Timing(pace, count, interval);
    StartRenderingThread(handle_, id, timing.Count, data, timing.Interval);
}

void TfLayeredForm::PlayEffect(std::uint8_t id, const std::string& res_name, double volume)
{
    PlaySound(handle_, id, res_name, volume);
}

const QImage& TfLayeredForm::GetSurface() const
{
    return Image->Surface();
}

TSpeedButton* TfLayeredForm::AddButton(const QString& name, QRect bounds)
{
    return new TSpeedButton(*this, name, bounds); // adopted into buttons_ as it is made
}

std::uint32_t TfLayeredForm::AdoptButton(TSpeedButton* button)
{
    buttons_.emplace_back(button);
    // The size after the append, so ranks start at 1 and ButtonFromData can take 0 as no button.
    return static_cast<std::uint32_t>(buttons_.size());
}

TSpeedButton* TfLayeredForm::ButtonFromData(std::uint32_t data) const
{
    if (data == 0 || data > buttons_.size()) {
        return nullptr;
    }
    return buttons_[data - 1].get();
}

void TfLayeredForm::NotifyButtonPressed(int group, const TSpeedButton* sender)
{
    // The sender is told too: its ButtonPressed leaves its own state alone and just reports.
    for (const auto& button : buttons_) {
        button->ButtonPressed(group, sender);
    }
}

TSpeedButton* TfLayeredForm::ButtonAt(int x, int y) const
{
    // The last created lies on top, as with the form library's controls.
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
        if ((*it)->BoundsRect().contains(x, y)) {
            return it->get();
        }
    }
    return nullptr;
}

platform::MouseEvent TfLayeredForm::Local(const platform::MouseEvent& event, const TSpeedButton& button)
{
    platform::MouseEvent local = event;
    local.x -= button.BoundsRect().x();
    local.y -= button.BoundsRect().y();
    return local;
}

bool TfLayeredForm::ClickButton(TSpeedButton& button)
{
    // A click made while the mouse holds a button would overwrite captured_, and the real release
    // would then miss its button.
    if (!button.Enabled() || captured_) return false;
    const QPoint centre = button.BoundsRect().center();
    const platform::MouseEvent click{platform::MouseButton::Left, centre.x(), centre.y(), false};
    MouseDown(click);
    MouseUp(click);
    return true;
}

void TfLayeredForm::MouseDown(const platform::MouseEvent& event)
{
    // A disabled button takes no mouse input: the click goes to the window.
    TSpeedButton* button = ButtonAt(event.x, event.y);
    if (button && button->Enabled()) {
        // The release goes to this button wherever the pointer is by then. For a button at (100,
        // 40), a release at (95, 50) becomes (-5, 10), which the button takes as outside.
        captured_ = button;
        button->MouseDown(Local(event, *button));
    } else {
        FormMouseDown(event);
    }
    AccessibilityChanged();
}

void TfLayeredForm::MouseUp(const platform::MouseEvent& event)
{
    if (TSpeedButton* button = captured_) {
        // Cleared before the button runs its OnClick, so that the handler may itself call
        // ClickButton, which refuses while captured_ is set.
        captured_ = nullptr;
        button->MouseUp(Local(event, *button));
    } else {
        FormMouseUp(event);
    }
    AccessibilityChanged();
}

void TfLayeredForm::KeyDown(const platform::KeyEvent& key)
{
    FormKeyDown(key);
    AccessibilityChanged();
}

void TfLayeredForm::MouseDoubleClick(const platform::MouseEvent& event)
{
    // The second press of a double click presses a button again.
    TSpeedButton* button = ButtonAt(event.x, event.y);
    if (button && button->Enabled()) {
        captured_ = button;
        button->MouseDown(Local(event, *button));
        return;
    }
    FormDoubleClick(event);
}

void TfLayeredForm::MouseMove(int x, int y)
{
    TSpeedButton* button = ButtonAt(x, y);
    // MouseEnter fires on a change of button, not on every move within one; leaving for bare
    // window stores null, so coming back fires it again.
    if (button != hovered_) {
        hovered_ = button;
        if (button) {
            button->MouseEnter();
        }
    }
    if (!button) {
        FormMouseMove(x, y);
    }
    ShowCursor();
}

void TfLayeredForm::SetFormCursor(platform::CursorShape shape)
{
    form_cursor_ = shape;
    ShowCursor();
}

// The window has one cursor: it is switched as the pointer goes on and off
// the buttons. A disabled button takes no mouse input, and shows the
// window's cursor as well.
void TfLayeredForm::ShowCursor()
{
    const platform::CursorShape shape = hovered_ && hovered_->Enabled() ? hovered_->Cursor : form_cursor_;
    // This runs on every mouse move, so the window is called only when the shape differs from the
    // last one given.
    if (shape != window_cursor_) {
        window_cursor_ = shape;
        window_->SetCursor(shape);
    }
}

void TfLayeredForm::MouseLeave()
{
    // Forgotten here so that a return straight onto the same button counts as entering it.
    hovered_ = nullptr;
    FormMouseLeave();
}
