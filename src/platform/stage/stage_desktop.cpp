// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stage/stage_desktop.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

#include "platform/input_region.h"

namespace platform {

// The desktop's record of one window. The program changes it through its StageWindow, and the
// desktop reads it for hit tests, input and Compose. It is made by the two Create functions and
// freed by Forget when the StageWindow goes.
struct StageDesktop::VirtualWindow {
    QString name;
    WindowRole role;
    QSize size;
    QPoint position;
    bool visible = false;
    bool shown_once = false; // stay-on-top changes are reported from then on
    bool on_top = false;
    CursorShape cursor = CursorShape::Arrow;
    // Taken from the desktop's running counter when the window is shown or changes its layer. The
    // higher stamp lies above among windows that ZOrder ranks alike.
    std::uint64_t stamp = 0;
    QImage surface;
    std::uint8_t alpha = 255;
    WindowEvents* events = nullptr;
    // For such a window `events` stays null, which is how the pointer, key and drop code passes it
    // over.
    WindowEvents* move_events = nullptr; // a widget window's: its moves only
    QWidget* content = nullptr;          // widget windows
    std::uint8_t ways_out = 0;           // WayOut bits
    SurfaceHost* host = nullptr;         // the window's side the program holds

    bool Leaves(WayOut way) const { return (ways_out & static_cast<std::uint8_t>(way)) != 0; }
};

class StageWindow : public PlatformWindow {
public:
    StageWindow(StageDesktop& desktop, StageDesktop::VirtualWindow* window) : desktop_(desktop), window_(window)
    {
        // The way back from the record to this object, which SetPixelRatio needs.
        window_->host = this;
    }
    // Calls into the desktop, so the desktop must outlive its windows. Afterwards the record is
    // gone.
    ~StageWindow() override { desktop_.Forget(window_); }

    QSize OuterSize() const override { return window_->size; }
    double PixelRatio() const override { return desktop_.ratio_; }
    void Present(const QImage& surface, std::uint8_t alpha) override
    {
        // Hit tests this surface without regard to the alpha, which matters to Compose alone. The
        // window's size stays as it was created, whatever the surface measures.
        window_->surface = surface;
        window_->alpha = alpha;
    }
    void Move(int x, int y) override { window_->position = {x, y}; }
    QPoint Position() const override { return window_->position; }
    void Show() override
    {
        // A window that is already visible keeps its stamp, so showing it again does not raise it.
        if (!window_->visible) {
            window_->visible = true;
            window_->shown_once = true;
            window_->stamp = ++desktop_.stamp_;
        }
    }
    void Hide() override { window_->visible = false; }
    bool IsVisible() const override { return window_->visible; }
    void SetStayOnTop(bool on_top) override
    {
        // Setting the same value again neither raises the window nor reports anything. A real
        // change puts it on top of its new layer.
        if (window_->on_top != on_top) {
            window_->on_top = on_top;
            window_->stamp = ++desktop_.stamp_;
            if (window_->shown_once && desktop_.on_stay_on_top) desktop_.on_stay_on_top(window_->name, on_top);
        }
    }
    void SetCursor(CursorShape shape) override
    {
        window_->cursor = shape;
        // The shape is kept in any case, and comes into view later if this window does not govern
        // the cursor now.
        if (desktop_.ShowsCursorOf(window_)) desktop_.ShowCursor();
    }
    void SetCaption(const QString&) override { }
    QString Name() const override { return window_->name; }
    // Records the request and moves nothing; MoveByWindowManager carries out a move.
    void StartSystemMove() override { desktop_.system_moves_.push_back(window_->name); }
    void AddWayOut(WayOut way) override { window_->ways_out |= static_cast<std::uint8_t>(way); }
    void RatioChanged() { PixelRatioChanged(); }

private:
    StageDesktop& desktop_;
    StageDesktop::VirtualWindow* window_;
};

StageDesktop::StageDesktop(QSize screen) : screen_(screen) { }

void StageDesktop::SetPixelRatio(double ratio)
{
    if (ratio == ratio_) return;
    // Set before the windows are told, so that a handler asking for PixelRatio gets the new value.
    ratio_ = ratio;
    // A handler may open or close windows, which changes windows_ under the loop. Hence the copy,
    // and the check below that the window still exists before it is touched.
    const std::vector<VirtualWindow*> windows = windows_;
    for (VirtualWindow* window : windows) {
        if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) continue;
        // The cast holds because StageWindow's constructor is where `host` is set.
        Dispatch([&] { static_cast<StageWindow*>(window->host)->RatioChanged(); });
    }
}

StageDesktop::~StageDesktop()
{
    for (VirtualWindow* window : windows_) {
        delete window;
    }
}

std::unique_ptr<PlatformWindow> StageDesktop::CreateLayeredWindow(const QString& name, QSize size, WindowRole role,
                                                                  WindowEvents* events)
{
    auto* window = new VirtualWindow{};
    window->name = name;
    window->role = role;
    window->size = size;
    window->events = events;
    // The list stays in order of creation, and Named and Key take the first match in it.
    windows_.push_back(window);
    return std::make_unique<StageWindow>(*this, window);
}

std::unique_ptr<PlatformWindow> StageDesktop::CreateWidgetWindow(const QString& name, QWidget* content, WindowRole role,
                                                                 WindowEvents* events)
{
    auto* window = new VirtualWindow{};
    window->name = name;
    window->role = role;
    window->size = content->size();
    window->content = content;
    window->move_events = events;
    windows_.push_back(window);
    return std::make_unique<StageWindow>(*this, window);
}

void StageDesktop::Forget(VirtualWindow* window)
{
    // These pointers are cleared before the record is freed, since the next pointer move would use
    // them. If the button is held, held_ stays set, and moves then go to no window until the
    // release.
    if (under_pointer_ == window) {
        under_pointer_ = nullptr;
    }
    if (press_window_ == window) {
        press_window_ = nullptr;
    }
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    delete window;
}

namespace {

std::optional<std::string> NextAnswer(std::deque<std::optional<std::string>>& answers)
{
    // Answers are used up in order, one per dialog. An entry that is itself empty is a scripted
    // cancel, the same to the caller as having none left.
    if (answers.empty()) {
        return std::nullopt; // no answer scripted: the user cancels
    }
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

std::optional<std::string> StageDesktop::OpenFileDialog(const QString&, const QStringList& filters)
{
    open_filters_ = filters;
    return AroundDialog([&] {
        TakeFocus();
        auto answer = NextAnswer(open_answers_);
        if (log) log("open dialog: " + answer.value_or("cancel"));
        return answer;
    });
}

std::optional<std::string> StageDesktop::SaveFileDialog(const QString&)
{
    return AroundDialog([&] {
        TakeFocus();
        auto answer = NextAnswer(save_answers_);
        if (log) log("save dialog: " + answer.value_or("cancel"));
        return answer;
    });
}

void StageDesktop::SetClipboardText(const QString& text)
{
    clipboard_ = text;
    // The line breaks are escaped in a copy, so the log entry stays on one line while clipboard_
    // keeps the text as given.
    if (log) log("clipboard: " + QString(text).replace(QStringLiteral("\n"), QStringLiteral("\\n")).toStdString());
}

void StageDesktop::ShowMessage(const QString& text)
{
    AroundDialog([&] {
        TakeFocus();
        if (log) log("message: " + text.toStdString());
    });
}

void StageDesktop::ShowErrorReport(const QString& text)
{
    AroundDialog([&] {
        TakeFocus();
        if (log) log("report: " + text.toStdString());
    });
}

void StageDesktop::TakeFocus()
{
    // The activation handler hears of a dialog's focus if the program was inactive before, and is
    // not told a second time otherwise.
    if (!active_) SetActive(true);
}

void StageDesktop::SetActivationHandler(std::function<void(bool active)> handler)
{
    on_activation_ = std::move(handler);
}

void StageDesktop::Quit()
{
    // Raises a flag and returns, so the caller runs on. However often it is called, "exit" is
    // logged once.
    if (!quit_ && log) log("exit");
    quit_ = true;
}

std::vector<StageDesktop::VirtualWindow*> StageDesktop::ZOrder() const
{
    // Bottom first, the order Compose paints in; Hit walks it backwards. Windows never shown share
    // stamp 0, and the stable sort leaves them in order of creation.
    std::vector<VirtualWindow*> order = windows_;
    std::stable_sort(order.begin(), order.end(), [](const VirtualWindow* a, const VirtualWindow* b) {
        // The stay-on-top layer outranks the rule for the main window: a main window on top lies
        // above a satellite that is not, but below one that is, whatever their stamps.
        if (a->on_top != b->on_top) return !a->on_top;
        // Satellites are owned by the main window and stay above it.
        const bool a_main = a->role == WindowRole::Main;
        const bool b_main = b->role == WindowRole::Main;
        if (a_main != b_main) return a_main;
        return a->stamp < b->stamp;
    });
    return order;
}

StageDesktop::VirtualWindow* StageDesktop::Hit(QPoint p) const
{
    const auto order = ZOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        VirtualWindow* window = *it;
        // An effect takes nothing: what lies below it gets the pointer.
        if (!window->visible || window->role == WindowRole::Effect ||
            !QRect(window->position, window->size).contains(p)) {
            continue;
        }
        const QPoint local = p - window->position;
        // Maps the centre of a logical pixel to the device pixel of the surface: at ratio 1.5,
        // position 3 gives 3.5 * 1.5 = 5.25, so pixel 5.
        const auto device = [this](int at) { return ratio_ == 1.0 ? at : int((at + 0.5) * ratio_); };
        // A widget window takes the pointer in its whole rectangle, a layered one where HitsPixel
        // accepts its surface. Elsewhere the search goes on to the window below.
        if (window->content || HitsPixel(window->surface, device(local.x()), device(local.y()))) {
            return window;
        }
    }
    return nullptr;
}

// Hidden windows do not count, so a script that names one gets false from the input functions.
// Among visible windows of the same name the oldest is taken.
StageDesktop::VirtualWindow* StageDesktop::Named(const QString& name) const
{
    for (VirtualWindow* window : windows_) {
        if (window->name.compare(name, Qt::CaseInsensitive) == 0 && window->visible) {
            return window;
        }
    }
    return nullptr;
}

const char* CursorName(CursorShape shape)
{
    switch (shape) {
    case CursorShape::PointingHand: return "PointingHand";
    case CursorShape::NoDrop: return "NoDrop";
    case CursorShape::Drag: return "Drag";
    case CursorShape::Cross: return "Cross";
    case CursorShape::Arrow: break;
    }
    return "Arrow";
}

// While the button is held the window that took the press shows its cursor
// wherever the pointer goes (an X pointer grab does that); otherwise the
// window under the pointer does, and the bare desktop shows the arrow.
bool StageDesktop::ShowsCursorOf(const VirtualWindow* window) const
{
    // Until the pointer has first been placed, no window governs the cursor.
    return pointer_ && window == (held_ ? press_window_ : under_pointer_);
}

void StageDesktop::ShowCursor()
{
    if (!pointer_) return;
    const VirtualWindow* over = held_ ? press_window_ : under_pointer_;
    const CursorShape shape = over ? over->cursor : CursorShape::Arrow;
    // Several changes that end in the same shape are logged as none, which is why the callers run
    // their handlers first.
    if (shape == shown_cursor_) return;
    shown_cursor_ = shape;
    if (log) log("cursor " + (over ? over->name.toStdString() : std::string("desktop")) + " " + CursorName(shape));
}

void StageDesktop::MovePointer(QPoint p)
{
    pointer_ = p;
    if (held_) {
        // Held: the moves go to the window that took the press, and no other
        // window hears of the pointer until the release.
        if (VirtualWindow* target = press_window_; target && target->events) {
            // The position may lie outside the window: with the window at (100, 50), a pointer at
            // (90, 60) arrives as (-10, 10).
            const QPoint local = p - target->position;
            WindowEvents* events = target->events;
            Dispatch([&] { events->MouseMove(local.x(), local.y()); });
        }
        ShowCursor();
        return;
    }
    VirtualWindow* now = Hit(p);
    VirtualWindow* was = under_pointer_;
    // The pointer is on the new window already when the old one hears it
    // left: what the old one does to its cursor no longer shows.
    under_pointer_ = now;
    if (was && was != now && was->events) {
        WindowEvents* events = was->events;
        Dispatch([&] { events->MouseLeave(); });
    }
    // The window being left may have closed the new one in its handler. Forget has then cleared
    // under_pointer_, and the comparison keeps the freed record from being used.
    if (now && now == under_pointer_ && now->events) {
        const QPoint local = p - now->position;
        WindowEvents* events = now->events;
        Dispatch([&] { events->MouseMove(local.x(), local.y()); });
    }
    ShowCursor();
}

bool StageDesktop::Hover(const QString& name, int x, int y)
{
    VirtualWindow* window = Named(name);
    if (!window) return false;
    // The name and offset just give a point on the screen. If another window covers that point, it
    // gets the move.
    MovePointer(window->position + QPoint(x, y));
    return true;
}

void StageDesktop::PressAndRelease(QPoint p, MouseButton button, bool shift, bool second_press)
{
    // Looked up again although the pointer was just moved here, because the handlers of that move
    // may have opened, moved or closed windows.
    VirtualWindow* target = Hit(p);
    // Tested before `events`, so that it also works for a widget window, which has none. The
    // program ends without the window seeing the second press.
    if (second_press && target && button == MouseButton::Left && target->Leaves(WayOut::DoubleClick)) {
        Quit();
        return;
    }
    if (!target || !target->events) return;
    const QPoint local = p - target->position;
    // The release carries the same coordinates as the press, even if the press moved the window.
    const MouseEvent event{button, local.x(), local.y(), shift};
    WindowEvents* events = target->events;
    if (second_press) {
        Dispatch([&] { events->MouseDoubleClick(event); });
    } else {
        Dispatch([&] { events->MouseDown(event); });
    }
    // The press may have closed the window; the release goes where it still is.
    if (std::find(windows_.begin(), windows_.end(), target) != windows_.end()) {
        Dispatch([&] { events->MouseUp(event); });
    }
}

bool StageDesktop::Click(const QString& name, int x, int y, bool shift)
{
    VirtualWindow* window = Named(name);
    if (!window) return false;
    // Fixed as a screen point before any handler runs, so a window that moves in answer to the
    // pointer does not take the click along.
    const QPoint p = window->position + QPoint(x, y);
    MovePointer(p);
    PressAndRelease(p, MouseButton::Left, shift, false);
    return true;
}

bool StageDesktop::DropFile(const QString& name, int x, int y, const std::string& path)
{
    VirtualWindow* window = Named(name);
    if (!window) return false;
    // As on the desktop, the drop goes to whatever window is under the point.
    VirtualWindow* target = Hit(window->position + QPoint(x, y));
    if (target && target->events && target->events->AcceptsFileDrop()) {
        WindowEvents* events = target->events;
        Dispatch([&] { events->FileDropped(path); });
    }
    // True says that the named window was found, not that a window took the file.
    return true;
}

bool StageDesktop::DoubleClick(const QString& name, int x, int y, MouseButton button)
{
    VirtualWindow* window = Named(name);
    if (!window) return false;
    const QPoint p = window->position + QPoint(x, y);
    MovePointer(p);
    // The first press is a full click of its own. If it closes the window, the second press goes
    // to whatever then lies at the point.
    PressAndRelease(p, button, false, false);
    PressAndRelease(p, button, false, true);
    return true;
}

bool StageDesktop::Press(const QString& name, int x, int y, bool shift)
{
    VirtualWindow* window = Named(name);
    if (!window) return false;
    const QPoint p = window->position + QPoint(x, y);
    MovePointer(p);
    // Set after MovePointer, so that the move still reaches the window under the pointer as an
    // ordinary one. With no window there, press_window_ is null and the moves until the release go
    // nowhere.
    held_ = true;
    press_window_ = Hit(p);
    if (VirtualWindow* target = press_window_; target && target->events) {
        const QPoint local = p - target->position;
        const MouseEvent event{MouseButton::Left, local.x(), local.y(), shift};
        WindowEvents* events = target->events;
        Dispatch([&] { events->MouseDown(event); });
    }
    // The cursor may change without a move, as the pressed window governs it from here on.
    ShowCursor();
    return true;
}

bool StageDesktop::MoveHeld(const QString& name, int x, int y)
{
    VirtualWindow* window = Named(name);
    if (!window) return false;
    MovePointer(window->position + QPoint(x, y));
    return true;
}

bool StageDesktop::Release(const QString& name, int x, int y)
{
    VirtualWindow* window = Named(name);
    if (!window) return false;
    const QPoint p = window->position + QPoint(x, y);
    // A release where the pointer already is sends no extra move.
    if (p != pointer_) MovePointer(p);
    VirtualWindow* target = press_window_;
    // The hold ends before the window hears of the release, so a cursor it sets in its handler is
    // judged by the window under the pointer.
    held_ = false;
    press_window_ = nullptr;
    if (target && target->events) {
        // Relative to the window that took the press, not the named one: pressed in a window at
        // (100, 100) and released at (5, 5) of one at (300, 100), the event says (205, 5).
        const QPoint local = p - target->position;
        const MouseEvent event{MouseButton::Left, local.x(), local.y(), false};
        WindowEvents* events = target->events;
        Dispatch([&] { events->MouseUp(event); });
    }
    // Released over another window: the pointer is now that window's.
    if (Hit(p) != under_pointer_) {
        MovePointer(p);
    } else {
        ShowCursor();
    }
    return true;
}

void StageDesktop::Key(const KeyEvent& key)
{
    for (VirtualWindow* window : windows_) {
        // Keys go to the main window wherever the pointer is, and are dropped while it is hidden.
        if (window->role == WindowRole::Main && window->visible && window->events) {
            WindowEvents* events = window->events;
            Dispatch([&] { events->KeyDown(key); });
            return;
        }
    }
}

bool StageDesktop::RequestClose(const QString& name)
{
    VirtualWindow* window = Named(name);
    if (!window) return false;
    if (window->Leaves(WayOut::Close)) {
        Quit();
    } else if (WindowEvents* events = window->events) {
        // The window stays as it is unless its handler hides or destroys it.
        Dispatch([&] { events->CloseRequested(); });
    }
    return true;
}

bool StageDesktop::MoveByWindowManager(const QString& name, QPoint to)
{
    VirtualWindow* window = Named(name);
    if (!window) return false;
    const QPoint from = window->position;
    if (from == to) return true;
    // Changed before the event, so Position already gives the new place inside the handler.
    // StageWindow::Move, the program's own way to move a window, sends no such event.
    window->position = to;
    if (WindowEvents* events = window->events ? window->events : window->move_events) {
        Dispatch([&] { events->Moved(from, to); });
    }
    return true;
}

void StageDesktop::SetActive(bool active)
{
    // The handler is told even if the state stays the same; TakeFocus does its own check for that.
    active_ = active;
    if (on_activation_) {
        Dispatch([&] { on_activation_(active); });
    }
}

QImage StageDesktop::Compose() const
{
    // In device pixels: each window at its place times the ratio, its
    // surface pixel for pixel.
    const auto device = [this](int at) { return qRound(at * ratio_); };
    QImage screen(device(screen_.width()), device(screen_.height()), QImage::Format_ARGB32_Premultiplied);
    screen.fill(QColor(46, 52, 64));
    QPainter painter(&screen);
    for (const VirtualWindow* window : ZOrder()) {
        if (!window->visible) continue;
        const QPoint at(device(window->position.x()), device(window->position.y()));
        if (window->content) {
            painter.setOpacity(1.0);
            const QPixmap grabbed = window->content->grab();
            if (ratio_ == 1.0) {
                painter.drawPixmap(at, grabbed);
            } else {
                // The grabbed picture may have a pixel ratio of its own, so its logical size is
                // scaled instead: a widget of 200 by 100 fills 300 by 150 at ratio 1.5.
                const QSize size = grabbed.deviceIndependentSize().toSize();
                painter.drawPixmap(QRect(at, QSize(device(size.width()), device(size.height()))), grabbed,
                                   grabbed.rect());
            }
        } else if (!window->surface.isNull()) {
            painter.setOpacity(window->alpha / 255.0);
            // Naming both rectangles in pixels keeps a ratio stored in the surface from scaling
            // it.
            painter.drawImage(QRect(at, window->surface.size()), window->surface, window->surface.rect());
        }
    }
    painter.end();
    return screen.convertToFormat(QImage::Format_RGB32);
}

std::vector<std::pair<QString, bool>> StageDesktop::WindowList() const
{
    std::vector<std::pair<QString, bool>> list;
    for (const VirtualWindow* window : ZOrder()) {
        list.emplace_back(window->name, window->visible);
    }
    return list;
}

std::vector<QRect> StageDesktop::Places(const QString& name) const
{
    std::vector<QRect> places;
    for (const VirtualWindow* window : ZOrder()) {
        // The case of the name matters here, unlike in Named, and all visible windows that share
        // it are listed, the topmost last.
        if (window->visible && window->name == name) {
            places.emplace_back(window->position, window->size);
        }
    }
    return places;
}

} // namespace platform
