// SPDX-License-Identifier: GPL-3.0-or-later
// The window system as the program sees it: borderless windows placed at
// exact screen positions, their input, dialogs, the error report and the end
// of the program. The desktop side uses real Qt windows on X11; the stage
// side a virtual desktop that composes the windows by z-order.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessible_item.h"
#include "platform/surface_host.h"

class QGuiApplication;
class QWidget;

namespace platform {

enum class MouseButton { Left, Right, Middle };

struct MouseEvent {
    MouseButton button = MouseButton::Left;
    int x = 0; // client coordinates
    int y = 0;
    bool shift = false;
};

enum class Key {
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Tab,
    Return,
    Escape,
    Delete,
    BackSpace,
    Insert,
    F1,
    Character
};

struct KeyEvent {
    Key key = Key::Character;
    char32_t character = 0; // for Key::Character
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// What a window does with its input. Every call runs on the user-interface
// thread; an assertion thrown here reaches the error report.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void MouseDown(const MouseEvent&) { }
    virtual void MouseUp(const MouseEvent&) { }
    virtual void MouseDoubleClick(const MouseEvent&) { }
    virtual void MouseMove(int /*x*/, int /*y*/) { }
    virtual void MouseLeave() { }
    virtual void KeyDown(const KeyEvent&) { }
    // The window manager asks to close the window (Alt+F4, a taskbar's
    // close, a logout). The window stays unless the program ends.
    virtual void CloseRequested() { }
    // The window manager or the person moved the window (outer top-left,
    // from and to); Position() already gives the new place. The program's
    // own moves never come here.
    virtual void Moved(QPoint /*from*/, QPoint /*to*/) { }
    // A file dragged over the window: whether a drop would be taken now. The
    // pointer shows a refused drop otherwise.
    virtual bool AcceptsFileDrop() { return false; }
    // A file dropped on the window (only while AcceptsFileDrop holds).
    virtual void FileDropped(const std::string& /*path*/) { }
    // What a screen reader finds on the window, and the window's own name
    // for it (empty: the program's name). Asked for after the window says
    // they changed (PlatformWindow::AccessibleChanged), and when a reader
    // first looks.
    virtual std::vector<AccessibleItem> AccessibleItems() const { return {}; }
    virtual QString AccessibleName() const { return {}; }
};

enum class WindowRole {
    Main,      // carries the caption, the taskbar entry and the icon
    Satellite, // no taskbar entry, never takes the focus from the main window
    Effect,    // a satellite that takes no input at all: the pointer and the
               // clicks reach whatever window lies below it
};

enum class CursorShape { Arrow, PointingHand, NoDrop, Drag, Cross };

// How the person leaves the program at once from a window, whatever the
// program is doing: the desktop ends it itself (as Quit does) without the
// window hearing of it, also while the program waits on work and holds the
// rest of its input back (Scheduler::RunOffThread).
enum class WayOut : std::uint8_t {
    DoubleClick = 1, // of the left button, on the window's pixels
    Close = 2,       // the window manager's close (Alt+F4, the close button)
};

class PlatformWindow : public SurfaceHost {
public:
    virtual void Move(int x, int y) = 0; // outer top-left on the screen
    virtual QPoint Position() const = 0;
    // Puts the window at `offset` (window pixels) from the top-left corner
    // of `anchor`, unless it is there already. Where a window pixel is more
    // than one device pixel, a desktop may keep the offset in device pixels
    // from wherever the anchor stands (the window manager may put it on
    // any device pixel).
    virtual void MoveBeside(const PlatformWindow& anchor, QPoint offset)
    {
        const QPoint at = anchor.Position() + offset;
        if (Position() != at) Move(at.x(), at.y());
    }
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    // Switched in place: the window is not moved, re-created or re-shown.
    virtual void SetStayOnTop(bool on_top) = 0;
    virtual void SetCursor(CursorShape shape) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // Internal name, for the stage and tests; never shown to the person.
    virtual QString Name() const = 0;
    // Hands the press being handled to the window manager, which then moves
    // the window with the pointer until the button is released.
    virtual void StartSystemMove() { }
    // From now on `way` on this window ends the program.
    virtual void AddWayOut(WayOut /*way*/) { }
    // The window's accessible items may have changed; `focus_item` is the
    // index of the one the keyboard is on (-1: none). A screen reader hears
    // of what did change, and of a focus that moved.
    virtual void AccessibleChanged(int /*focus_item*/) { }
};

// How a text console looks: a one-pixel frame around plain text in one
// font and colour, wrapped at the text's width, in lines of a fixed height.
struct TextConsoleLook {
    QSize size; // the whole window, frame included
    QFont font;
    QColor frame;
    QColor background; // behind the text
    QColor text;
    int margin = 0;      // room around the text inside the frame
    int line_height = 0; // pixels from one line to the next
};

// A window that shows text it is given and takes no input (the console).
// Its look is a widget, laid out as soon as it is made, shown or not.
class TextConsole {
public:
    virtual ~TextConsole() = default;
    // Replaces the whole text; lines are separated by '\n'.
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() const = 0;
    // Lines as laid out at the console's width (a wrapped line counts as
    // several, a last empty line does not).
    virtual int LineCount() const = 0;
    // The lines `text` would take, laid out the same way; what the console
    // shows does not change.
    virtual int LineCountOf(const QString& text) const = 0;
    virtual PlatformWindow& Window() = 0;
    // The look, for the stage and screenshots.
    virtual QWidget& Content() = 0;
    // Called with the offset when the window manager or the person moves
    // the window (an Alt-drag); the program's own moves are not told.
    virtual void FollowWindowManagerMoves(std::function<void(QPoint offset)> follow) = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // A borderless per-pixel-alpha window showing only what it presents;
    // clicks on its fully transparent pixels reach the window below (on
    // every pixel of an Effect).
    virtual std::unique_ptr<PlatformWindow> CreateLayeredWindow(const QString& name, QSize size, WindowRole role,
                                                                WindowEvents* events) = 0;

    // An ordinary borderless window whose look is a widget of ours (the
    // console). The widget stays owned by the caller and outlives the window;
    // `events` (may be null) hears of its moves only: the widget has its own
    // input.
    virtual std::unique_ptr<PlatformWindow> CreateWidgetWindow(const QString& name, QWidget* content, WindowRole role,
                                                               WindowEvents* events) = 0;

    // A text console made of Qt's widgets and shown through
    // CreateWidgetWindow; the same on the desktop and on the stage.
    virtual std::unique_ptr<TextConsole> CreateTextConsole(const QString& name, const TextConsoleLook& look,
                                                           WindowRole role);

    // The screen's work area, for centring.
    virtual QRect WorkArea() const = 0;

    // The open and save dialogs: the chosen path, or nothing when cancelled.
    // The open dialog offers the filters in order, each as "Name (*.a *.b)".
    virtual std::optional<std::string> OpenFileDialog(const QString& title, const QStringList& filters = {}) = 0;
    virtual std::optional<std::string> SaveFileDialog(const QString& title) = 0;

    // The clipboard's text (empty when it holds none), and a text put there.
    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString& text) = 0;

    // A message box for the user (a file that cannot be read).
    virtual void ShowMessage(const QString& text) = 0;
    // The application's error report for a programming error; the program
    // carries on.
    virtual void ShowErrorReport(const QString& text) = 0;

    // Called when the application gains (true) or loses (false) activation.
    virtual void SetActivationHandler(std::function<void(bool active)> handler) = 0;

    // Called with true before every dialog and message box (the open and
    // save dialogs with their questions, messages, the error report) and
    // with false once it is gone, so that windows kept on top can let it
    // show above them.
    void SetDialogHandler(std::function<void(bool shown)> handler) { on_dialog_ = std::move(handler); }
    // How many dialogs and message boxes have opened so far. A dialog
    // blocks the program's windows from when it opens: input to them made
    // before then and handled only later (held back while the program
    // waited on work, or queued behind the click that opened it) is stale
    // once the count has moved, as the window system drops what reaches a
    // blocked window.
    std::uint64_t DialogsOpened() const { return dialogs_opened_; }

    // Ends the message loop; the program then destroys its windows and exits
    // with status 0. Closes of the windows are not asked for: none can refuse.
    virtual void Quit() = 0;

protected:
    // Shows a dialog between the two calls of the dialog handler.
    template <class Show> auto AroundDialog(Show&& show) -> decltype(show())
    {
        struct Shown {
            const std::function<void(bool)>& handler;
            Shown(const std::function<void(bool)>& h, std::uint64_t& opened) : handler(h)
            {
                ++opened;
                if (handler) handler(true);
            }
            ~Shown()
            {
                if (handler) handler(false);
            }
        } shown(on_dialog_, dialogs_opened_);
        return show();
    }

private:
    std::function<void(bool)> on_dialog_;
    std::uint64_t dialogs_opened_ = 0;
};

// The desktop of this process, installed with the other services.
Desktop& TheDesktop();

// The application object of a program whose windows are Qt widgets (a
// QApplication), made before anything else of Qt's: Qt takes the thread that
// makes it for its main one. `argc` must outlive it.
std::unique_ptr<QGuiApplication> MakeWidgetApplication(int& argc, char** argv);

// The text of the error report for an exception: an assertion's message and
// unit, or what any other error says of itself.
QString ErrorReport(std::exception_ptr error);

// Runs one piece of event handling: an error it throws (an assertion or any
// other exception) becomes the error report, and the program carries on.
void Dispatch(const std::function<void()>& handler);

} // namespace platform
