// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated side of the desktop: a virtual screen on which windows are
// composed by z-order with their constant alpha, and where clicks go to the
// topmost window whose pixel there is not fully transparent, effects left
// out, as on a real compositing desktop. Dialog answers are scripted; reports, changes of the
// cursor shown at the pointer and of the windows' stay-on-top state are
// written to the transcript.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace platform {

class StageDesktop : public Desktop {
public:
    explicit StageDesktop(QSize screen = {1280, 1024});
    ~StageDesktop() override;

    std::unique_ptr<PlatformWindow> CreateLayeredWindow(const QString& name, QSize size, WindowRole role,
                                                        WindowEvents* events) override;
    std::unique_ptr<PlatformWindow> CreateWidgetWindow(const QString& name, QWidget* content, WindowRole role,
                                                       WindowEvents* events) override;
    QRect WorkArea() const override { return {QPoint(0, 0), screen_}; }
    // Device pixels per window pixel of the virtual screen (1 unless set):
    // the windows' surfaces and Compose's picture have that many times the
    // pixels. Set while windows exist, it is as if the whole screen had
    // been moved to one of that density: each layered window hears of it.
    void SetPixelRatio(double ratio);
    double PixelRatio() const { return ratio_; }
    std::optional<std::string> OpenFileDialog(const QString& title, const QStringList& filters) override;
    std::optional<std::string> SaveFileDialog(const QString& title) override;
    QString ClipboardText() override { return clipboard_; }
    void SetClipboardText(const QString& text) override;
    void ShowMessage(const QString& text) override;
    void ShowErrorReport(const QString& text) override;
    void SetActivationHandler(std::function<void(bool active)> handler) override;
    void Quit() override;

    // Transcript lines: "report: ...", "message: ...", "exit",
    // "clipboard: TEXT" when the program copies (a line break as \n), and
    // "cursor WINDOW SHAPE" when the shape shown at the pointer changes
    // (WINDOW is "desktop" where no window is).
    std::function<void(const std::string&)> log;
    // A window that has been on the screen switched its stay-on-top state
    // (the state windows are created with is not reported).
    std::function<void(const QString& window, bool on_top)> on_stay_on_top;

    // The answer of the next open or save dialog; nothing means cancel.
    void AnswerOpen(std::optional<std::string> path) { open_answers_.push_back(std::move(path)); }
    void AnswerSave(std::optional<std::string> path) { save_answers_.push_back(std::move(path)); }
    // The filters the last open dialog offered.
    const QStringList& OpenFilters() const { return open_filters_; }

    // Input at a client point of a named window, routed by screen position.
    // False when the window does not exist or is hidden.
    bool Click(const QString& window, int x, int y, bool shift = false);
    bool DoubleClick(const QString& window, int x, int y, MouseButton button = MouseButton::Left);
    bool Hover(const QString& window, int x, int y);
    // The left button pressed, moved while held and released: as on a real
    // desktop, the window that took the press gets the moves and the
    // release, wherever the pointer is, and its cursor shows meanwhile.
    bool Press(const QString& window, int x, int y, bool shift = false);
    bool MoveHeld(const QString& window, int x, int y);
    bool Release(const QString& window, int x, int y);
    bool ButtonHeld() const { return held_; }
    void Key(const KeyEvent& key);
    // Another program's window activated (false) or one of the program's
    // (true). As on a real desktop, a dialog or message box takes the
    // keyboard focus when it shows: a program that was not active becomes
    // active with it, before the dialog's answer.
    void SetActive(bool active);
    // What another program put on the clipboard.
    void SetClipboard(const QString& text) { clipboard_ = text; }
    // A file dragged from a file manager and dropped at a client point of a
    // named window, taken only if the window accepts drops now. False when
    // the window does not exist or is hidden.
    bool DropFile(const QString& window, int x, int y, const std::string& path);

    // What a window manager does on its own: a close request (Alt+F4) and a
    // move of a window to a new top-left (Alt-drag, keyboard move). False
    // when the window does not exist or is hidden.
    bool RequestClose(const QString& window);
    bool MoveByWindowManager(const QString& window, QPoint to);
    // The windows that handed a press to the window manager to be moved, in
    // order.
    const std::vector<QString>& SystemMoves() const { return system_moves_; }

    QImage Compose() const;
    bool QuitRequested() const { return quit_; }
    // Names of the windows alive, bottom to top, and whether each is shown.
    std::vector<std::pair<QString, bool>> WindowList() const;
    // Where the shown windows of a name are on the screen, bottom to top.
    std::vector<QRect> Places(const QString& name) const;

    struct VirtualWindow;

private:
    VirtualWindow* Hit(QPoint screen_point) const;
    VirtualWindow* Named(const QString& name) const;
    std::vector<VirtualWindow*> ZOrder() const;
    void MovePointer(QPoint screen_point);
    // A press (or a double click's second press) and its release at a screen
    // point, to the window there.
    void PressAndRelease(QPoint screen_point, MouseButton button, bool shift, bool second_press);
    void ShowCursor();
    bool ShowsCursorOf(const VirtualWindow* window) const;
    void Forget(VirtualWindow* window);
    // A dialog shows: the program is active from then on.
    void TakeFocus();

    QSize screen_;
    double ratio_ = 1.0;
    std::vector<VirtualWindow*> windows_;
    std::uint64_t stamp_ = 0;
    VirtualWindow* under_pointer_ = nullptr;
    std::optional<QPoint> pointer_;         // nowhere until the script first points
    bool held_ = false;                     // the left button is down
    VirtualWindow* press_window_ = nullptr; // what took the press, while held
    CursorShape shown_cursor_ = CursorShape::Arrow;
    std::deque<std::optional<std::string>> open_answers_;
    std::deque<std::optional<std::string>> save_answers_;
    std::function<void(bool)> on_activation_;
    bool active_ = true; // the main window takes the focus when it first shows
    bool quit_ = false;
    std::vector<QString> system_moves_;
    QString clipboard_;
    QStringList open_filters_;
    friend class StageWindow;
};

// A cursor shape's name in the transcript: Arrow, PointingHand, NoDrop, Drag, Cross.
const char* CursorName(CursorShape shape);

} // namespace platform
