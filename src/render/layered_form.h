// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every layered window: its surface, its render messages, its
// speed buttons and the helpers every animation uses.
#pragma once

#include <QRect>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "imaging/layered_image.h"
#include "platform/desktop.h"
#include "platform/scheduler.h"
#include "render/ramp.h"
#include "render/render_message.h"
#include "render/speed_button.h"

class TfLayeredForm : public platform::MessageTarget, public platform::WindowEvents {
public:
    // The window is created hidden at (0, 0) with its client size.
    TfLayeredForm(const QString& name, QSize client_size, platform::WindowRole role);
    ~TfLayeredForm() override;
    TfLayeredForm(const TfLayeredForm&) = delete;
    TfLayeredForm& operator=(const TfLayeredForm&) = delete;

    // Creation and destruction handlers. A subclass's own FormCreate calls
    // the base one first; its FormDestroy frees its images, then calls the
    // base one last. Use MakeForm, which runs FormCreate after construction.
    virtual void FormCreate();
    virtual void FormDestroy();

    // Every posted message of this window. A window with speed buttons
    // beeps on their press (TSpeedButton::idPressed, whatever the phase)
    // before its Render sees the message; one without has that Id free for
    // its own use.
    virtual void Render(TRenderMessage& msg) = 0;

    // A sequence as the choreography runs it (see TheChoreography): paced
    // as the window's table has its Id, when the window has handed it over.
    void StartRendering(std::uint8_t id, std::uint8_t count, std::uint32_t data, std::uint32_t interval);
    // A sequence of the window's table, with its steps and interval.
    template <class IdT> void StartRendering(const TSequence<IdT>& sequence, std::uint32_t data = 0)
    {
        StartPaced(sequence.Pace, sequence.Id, sequence.Steps, data, sequence.Interval);
    }
    // The paces of the window's sequences, for those started by Id alone.
    template <class IdT, std::size_t N> void PaceSequences(const TSequence<IdT> (&table)[N])
    {
        for (const TSequence<IdT>& sequence : table) paces_[sequence.Id] = sequence.Pace;
    }
    void PlayEffect(std::uint8_t id, const std::string& res_name, double volume);
    const QImage& GetSurface() const;

    std::unique_ptr<TLayeredImage> Image;

    platform::WindowHandle Handle() const { return handle_; }
    platform::PlatformWindow& Window() { return *window_; }
    const platform::PlatformWindow& Window() const { return *window_; }
    int Left() const { return window_->Position().x(); }
    int Top() const { return window_->Position().y(); }
    int Width() const { return client_size_.width(); }
    int Height() const { return client_size_.height(); }
    QRect BoundsRect() const { return {window_->Position(), client_size_}; }

    // Makes a speed button on this window, which owns it, with the window's
    // defaults (see TSpeedButton); its Data is its rank in creation order.
    TSpeedButton* AddButton(const QString& name, QRect bounds);
    // The window's speed buttons, in creation order.
    const std::vector<std::unique_ptr<TSpeedButton>>& Buttons() const { return buttons_; }
    TSpeedButton* ButtonFromData(std::uint32_t data) const;
    // A left click at the button's centre, pressed and released as the mouse
    // would; false, and nothing done, while the button takes no clicks (it
    // is disabled or the mouse holds a button of this window).
    bool ClickButton(TSpeedButton& button);
    // Files dropped on this window go to `target` (the main window), which
    // decides whether it takes them.
    void ForwardFileDrops(platform::WindowEvents* target) { file_drops_to_ = target; }
    // The window manager's moves of this window are handed on, by how far
    // they moved it (so that the whole console follows a satellite).
    void FollowWindowManagerMoves(std::function<void(QPoint offset)> follow) { moved_by_ = std::move(follow); }

    // What a screen reader finds here: by default the speed buttons, in
    // creation order, each lit (enabled) or dark, up or down.
    std::vector<platform::AccessibleItem> AccessibleItems() const override;
    QString AccessibleName() const override { return accessible_name_; }
    // The item the keyboard is on, as an index into AccessibleItems (-1: none).
    virtual int AccessibleFocus() const { return -1; }

    // Called by TSpeedButton.
    std::uint32_t AdoptButton(TSpeedButton* button);
    void NotifyButtonPressed(int group, const TSpeedButton* sender);

protected:
    // The window's name for a screen reader.
    void SetAccessibleName(QString name) { accessible_name_ = std::move(name); }
    // Tells the screen reader's side that the items may have changed; done
    // after every message and every click of the window.
    void AccessibilityChanged();

    // A button's look changed (TSpeedButton::idLookChanged, its Data naming
    // the button): the request starts the window's one-step `sequence` with
    // that Data, whose step draws the button with `draw`.
    template <class IdT, class Draw>
    void RedrawButton(const TRenderMessage& msg, const TSequence<IdT>& sequence, Draw draw)
    {
        if (msg.Phase == rpCue) {
            StartRendering(sequence, msg.Data);
        } else if (msg.Phase == rpStep) {
            if (TSpeedButton* button = ButtonFromData(msg.Data)) draw(*button);
        }
    }

    // The window's cursor where the pointer is over no enabled button (over
    // one, the button's own shows).
    void SetFormCursor(platform::CursorShape shape);

    // Mouse input that reaches no enabled speed button, and keys.
    virtual void FormMouseDown(const platform::MouseEvent&) { }
    virtual void FormMouseUp(const platform::MouseEvent&) { }
    virtual void FormDoubleClick(const platform::MouseEvent&) { }
    virtual void FormMouseMove(int /*x*/, int /*y*/) { }
    virtual void FormMouseLeave() { }
    virtual void FormKeyDown(const platform::KeyEvent&) { }

    // platform::WindowEvents
    void MouseDown(const platform::MouseEvent& event) override;
    void MouseUp(const platform::MouseEvent& event) override;
    void MouseDoubleClick(const platform::MouseEvent& event) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void KeyDown(const platform::KeyEvent& key) final;
    bool AcceptsFileDrop() override { return file_drops_to_ && file_drops_to_->AcceptsFileDrop(); }
    void FileDropped(const std::string& path) override
    {
        if (file_drops_to_) file_drops_to_->FileDropped(path);
    }
    void Moved(QPoint from, QPoint to) override
    {
        if (moved_by_) moved_by_(to - from);
    }

private:
    void HandleMessage(std::uint32_t wparam, std::uint32_t lparam) final;
    void StartPaced(TPace pace, std::uint8_t id, std::uint8_t count, std::uint32_t data, std::uint32_t interval);
    TSpeedButton* ButtonAt(int x, int y) const;
    static platform::MouseEvent Local(const platform::MouseEvent& event, const TSpeedButton& button);
    void ShowCursor();

    QSize client_size_;
    std::unique_ptr<platform::PlatformWindow> window_;
    platform::WindowHandle handle_;
    std::vector<std::unique_ptr<TSpeedButton>> buttons_;
    TSpeedButton* captured_ = nullptr;
    TSpeedButton* hovered_ = nullptr;
    platform::WindowEvents* file_drops_to_ = nullptr;
    std::function<void(QPoint offset)> moved_by_;
    QString accessible_name_;
    platform::CursorShape form_cursor_ = platform::CursorShape::Arrow;
    platform::CursorShape window_cursor_ = platform::CursorShape::Arrow; // what the window was last given
    std::array<TPace, 256> paces_{}; // by Id: a ramp unless the table says otherwise
};

// Runs FormDestroy before the object goes.
struct FormDeleter {
    void operator()(TfLayeredForm* form) const
    {
        form->FormDestroy();
        delete form;
    }
};

template <class T> using FormPtr = std::unique_ptr<T, FormDeleter>;

// A bare request to a window under one of its own Ids (Form::IdType), so
// that a door Id posted to the eye does not compile; nothing is posted
// while the window does not exist.
template <class Form>
void PostRender(const Form* receiver, std::type_identity_t<typename Form::IdType> id, std::uint32_t data)
{
    PostRenderMessage(receiver ? receiver->Handle() : platform::NoWindow, id, data);
}

// A window class with a table of its Ids' names (T::IdNames) hands it to
// the scheduler before its first message, for traces; one with a table of
// its sequences (T::Sequences) hands the window their paces.
template <class T, class... Args> FormPtr<T> MakeForm(Args&&... args)
{
    FormPtr<T> form(new T(std::forward<Args>(args)...));
    if constexpr (requires { std::span<const platform::IdName>(T::IdNames); }) {
        platform::TheScheduler().NameIds(form->Handle(), T::IdNames);
    }
    if constexpr (requires { form->PaceSequences(T::Sequences); }) {
        form->PaceSequences(T::Sequences);
    }
    form->FormCreate();
    return form;
}
