// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/qt_desktop.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "platform/desktop/x11_server.h"
#include "platform/input_region.h"
#include "platform/qt_accessibility.h"
#include "platform/race_annotations.h"
#include "platform/scheduler.h"

namespace platform {

namespace {

MouseButton ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return MouseButton::Left;
    }
}

MouseEvent EventOf(const QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    return {ButtonOf(event->button()), at.x(), at.y(), (event->modifiers() & Qt::ShiftModifier) != 0};
}

std::optional<KeyEvent> KeyOf(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    const bool alt = (modifiers & Qt::AltModifier) != 0;
    const auto named = [&](Key key) { return KeyEvent{key, 0, shift, ctrl, alt}; };
    switch (event->key()) {
    case Qt::Key_Left: return named(Key::Left);
    case Qt::Key_Right: return named(Key::Right);
    case Qt::Key_Up: return named(Key::Up);
    case Qt::Key_Down: return named(Key::Down);
    case Qt::Key_Home: return named(Key::Home);
    case Qt::Key_End: return named(Key::End);
    case Qt::Key_PageUp: return named(Key::PageUp);
    case Qt::Key_PageDown: return named(Key::PageDown);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return named(Key::Tab);
    case Qt::Key_Return:
    case Qt::Key_Enter: return named(Key::Return);
    case Qt::Key_Escape: return named(Key::Escape);
    case Qt::Key_Delete: return named(Key::Delete);
    case Qt::Key_Backspace: return named(Key::BackSpace);
    case Qt::Key_Insert: return named(Key::Insert);
    case Qt::Key_F1: return named(Key::F1);
    default: break;
    }
    // With Ctrl held the text is a control code, or nothing for a digit: the
    // letter or the digit comes from the key.
    if (ctrl && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        return KeyEvent{Key::Character, static_cast<char32_t>(U'a' + (event->key() - Qt::Key_A)), shift, ctrl, alt};
    }
    if (ctrl && event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        return KeyEvent{Key::Character, static_cast<char32_t>(U'0' + (event->key() - Qt::Key_0)), shift, ctrl, alt};
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint()) {
        return std::nullopt;
    }
    return KeyEvent{Key::Character, text.toUcs4().value(0), shift, ctrl, alt};
}

Qt::CursorShape QtCursor(CursorShape shape)
{
    switch (shape) {
    case CursorShape::PointingHand: return Qt::PointingHandCursor;
    case CursorShape::NoDrop: return Qt::ForbiddenCursor;
    case CursorShape::Drag: return Qt::DragMoveCursor;
    case CursorShape::Cross: return Qt::CrossCursor;
    case CursorShape::Arrow: break;
    }
    return Qt::ArrowCursor;
}

// Whether a compositor blends the windows with what lies below; the
// windows' shapes follow it (see LayeredShapes). Set from the compositor's
// coming and going (GUI thread).
bool compositing = true;

Qt::WindowFlags FlagsFor(WindowRole role)
{
    const Qt::WindowFlags frameless = Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if (role == WindowRole::Main) {
        return Qt::Window | frameless;
    }
    // Tool windows owned by the main window: no taskbar entry, kept above it.
    const Qt::WindowFlags satellite = Qt::Tool | frameless | Qt::WindowDoesNotAcceptFocus;
    // An effect's input shape is empty (and Qt passes its events on).
    return role == WindowRole::Effect ? satellite | Qt::WindowTransparentForInput : satellite;
}

// A region of device pixels as the window pixels that hold any of them:
// the X input shape takes device pixels, a widget's mask window pixels.
QRegion WindowPixels(const QRegion& device, qreal ratio)
{
    if (ratio == 1.0) {
        return device;
    }
    QRegion region; // united one by one: the scaled rectangles overlap
    for (const QRect& r : device) {
        const int left = int(std::floor(r.left() / ratio)), top = int(std::floor(r.top() / ratio));
        const int right = int(std::ceil((r.right() + 1) / ratio)), bottom = int(std::ceil((r.bottom() + 1) / ratio));
        region += QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    return region;
}

// A top-level window that shows a presented surface and nothing else.
class LayeredWidget : public QWidget {
public:
    LayeredWidget(QWidget* parent, WindowRole role, WindowEvents* events)
        : QWidget(parent, FlagsFor(role)), events_(events), takes_input_(role != WindowRole::Effect)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setMouseTracking(true);
        if (role != WindowRole::Main) {
            setAttribute(Qt::WA_ShowWithoutActivating);
        } else {
            setFocusPolicy(Qt::StrongFocus);
            setAcceptDrops(true);
        }
        DescribeWindow(this, events);
    }

    void Present(const QImage& surface, std::uint8_t alpha)
    {
        image_ = surface; // shared until the surface is next written
        alpha_ = alpha;
        // The shapes follow the alpha plane only: a fade, or a frame that
        // changed colours alone, keeps them.
        if (AlphaPlaneChanged()) Reshape();
        update();
    }

    // The shapes from the image shown, for the compositor there is or not.
    void Reshape()
    {
        LayeredShapes shapes = ShapesOf(image_, compositing, takes_input_);
        winId(); // the shapes are the X window's
        if (shapes.input != input_) {
            if (SetInputShape(windowHandle(), shapes.input)) {
                input_ = shapes.input;
            } else if (takes_input_ && !shapes.shown) {
                // No input shapes here: the shown shape takes the mouse (an
                // effect has Qt's flag).
                shapes.shown = shapes.input;
            }
        }
        if (shapes.shown != shown_) {
            shown_ = shapes.shown;
            if (!shown_) {
                clearMask();
            } else {
                // An empty mask would mean "no mask": keep one pixel off-screen.
                setMask(shown_->isEmpty() ? QRegion(-1, -1, 1, 1) : WindowPixels(*shown_, image_.devicePixelRatio()));
            }
        }
    }

protected:
    // A window manager copies our input shape onto the frame it puts around
    // the window when the shape changes, not when it takes the window on:
    // the shape is given again once the window shows (its first paint
    // after the window manager has mapped it).
    void showEvent(QShowEvent* e) override
    {
        input_pending_ = true;
        QWidget::showEvent(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (input_pending_) {
            input_pending_ = false;
            input_.reset();
            Reshape();
        }
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (alpha_ == 255 && image_.rect().contains(rect())) {
            // The surface is premultiplied already, as the backing store
            // is: one copy, not a blend over a cleared window.
            painter.drawImage(0, 0, image_);
            return;
        }
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(alpha_ / 255.0);
        painter.drawImage(0, 0, image_);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        Forward([event = EventOf(e)](WindowEvents& events) { events.MouseDown(event); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        Forward([event = EventOf(e)](WindowEvents& events) { events.MouseUp(event); });
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        Forward([event = EventOf(e)](WindowEvents& events) { events.MouseDoubleClick(event); });
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        Forward([at = e->position().toPoint()](WindowEvents& events) { events.MouseMove(at.x(), at.y()); });
    }
    void leaveEvent(QEvent*) override
    {
        Forward([](WindowEvents& events) { events.MouseLeave(); });
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Escape stops a search at once; the key itself waits with the rest.
        if (e->key() == Qt::Key_Escape) TheScheduler().StopOffThreadWork();
        if (const auto key = KeyOf(e)) {
            Forward([key = *key](WindowEvents& events) { events.KeyDown(key); });
        }
    }
    // One local file at a time, taken only while the window says so; an
    // ignored drag shows the refusing pointer.
    void dragEnterEvent(QDragEnterEvent* e) override { AnswerDrag(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { AnswerDrag(e); }
    void dropEvent(QDropEvent* e) override
    {
        const QString path = DroppedFile(e->mimeData());
        if (path.isEmpty() || !events_ || !events_->AcceptsFileDrop()) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        Forward([file = path.toStdString()](WindowEvents& events) { events.FileDropped(file); });
    }

private:
    // Whether the image shown has another alpha plane than the one the
    // shapes were last made from, which it then keeps. The same image data,
    // unwritten since (its cache key), is not looked at again.
    bool AlphaPlaneChanged()
    {
        if (image_.cacheKey() == shaped_key_) return false;
        shaped_key_ = image_.cacheKey();
        const int width = image_.width();
        const int height = image_.height();
        bool changed = image_.size() != shaped_size_;
        if (changed) {
            shaped_size_ = image_.size();
            shaped_alpha_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        }
        std::uint8_t* kept = shaped_alpha_.data();
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
            std::uint8_t differs = 0;
            for (int x = 0; x < width; ++x) {
                const auto alpha = static_cast<std::uint8_t>(qAlpha(line[x]));
                differs |= static_cast<std::uint8_t>(kept[x] ^ alpha);
                kept[x] = alpha;
            }
            changed = changed || differs != 0;
            kept += width;
        }
        return changed;
    }

    static QString DroppedFile(const QMimeData* data)
    {
        if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
        const QUrl url = data->urls().front();
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    void AnswerDrag(QDropEvent* e)
    {
        if (!DroppedFile(e->mimeData()).isEmpty() && events_ && events_->AcceptsFileDrop()) {
            e->acceptProposedAction();
        } else {
            e->ignore();
        }
    }
    // The call may come later (while the program waits on work), by when
    // the window may have gone, or a dialog may have opened: the input is
    // then dropped, as it would have been had it come after the dialog
    // opened (a burst of clicks on Open held back by a search would
    // otherwise open a second dialog from inside the first).
    void Forward(std::function<void(WindowEvents&)> call)
    {
        if (events_) {
            TheScheduler().HandleInput(
                [self = QPointer<LayeredWidget>(this), call = std::move(call), opened = TheDesktop().DialogsOpened()] {
                    if (self && TheDesktop().DialogsOpened() == opened) call(*self->events_);
                });
        }
    }

    WindowEvents* events_;
    bool takes_input_;
    QImage image_;
    std::uint8_t alpha_ = 255;
    qint64 shaped_key_ = -1;                 // of the image the shapes were made from
    QSize shaped_size_;                      // and its size
    std::vector<std::uint8_t> shaped_alpha_; // and its alpha plane, row by row
    std::optional<QRegion> shown_;           // none: the whole window
    std::optional<QRegion> input_;           // none: not given yet
    bool input_pending_ = false;             // shown, and not painted since
};

// Watches a window's widget for what the window manager does to it.
class WindowWatcher : public QObject {
public:
    explicit WindowWatcher(std::function<bool(QEvent*)> filter) : filter_(std::move(filter)) { }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return filter_(event); }

private:
    std::function<bool(QEvent*)> filter_;
};

// Hands the X server's reports of windows' geometry (ConfigureNotify) to a
// window, before Qt reads them.
class ConfigureWatcher : public QAbstractNativeEventFilter {
public:
    explicit ConfigureWatcher(std::function<void(const xcb_configure_notify_event_t&)> seen)
        : seen_(std::move(seen)) { }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        // Every X event is at least 32 bytes long.
        const auto event = CopyFromLibraryThread<xcb_configure_notify_event_t>(message);
        static_assert(sizeof event <= 32);
        if ((event.response_type & ~SentByAClient) == XCB_CONFIGURE_NOTIFY) seen_(event);
        return false;
    }
    static constexpr std::uint8_t SentByAClient = 0x80; // the window manager's reports in screen coordinates

private:
    std::function<void(const xcb_configure_notify_event_t&)> seen_;
};

class QtWindow : public PlatformWindow {
public:
    QtWindow(const QString& name, QWidget* widget, LayeredWidget* layered, bool owned, WindowEvents* events)
        : name_(name), widget_(widget), layered_(layered), owned_(owned), events_(events),
          watcher_([this](QEvent* event) { return Watch(event); }),
          configure_watcher_([this](const xcb_configure_notify_event_t& event) { WatchNative(event); })
    {
        // Window lists and taskbars show the program, whichever window they
        // list; the internal name is the window's role for X11 tools.
        widget_->setWindowTitle(QGuiApplication::applicationDisplayName());
        widget_->setWindowRole(name);
        widget_->installEventFilter(&watcher_);
        if (X11Connection()) qApp->installNativeEventFilter(&configure_watcher_);
        // Frames come every few tens of milliseconds while anything moves:
        // this long without one, the window is at rest.
        rest_timer_.setSingleShot(true);
        rest_timer_.setInterval(3000);
        QObject::connect(&rest_timer_, &QTimer::timeout, [this] { AtRest(); });
    }
    ~QtWindow() override
    {
        if (qApp) qApp->removeNativeEventFilter(&configure_watcher_);
        if (main_window_ == this) main_window_ = nullptr;
        if (!widget_) {
            return; // already gone with its Qt parent
        }
        widget_->removeEventFilter(&watcher_);
        if (owned_) {
            delete widget_.data();
        } else {
            widget_->hide();
        }
    }

    QSize OuterSize() const override { return widget_->size(); }
    double PixelRatio() const override { return widget_->devicePixelRatioF(); }
    void Present(const QImage& surface, std::uint8_t alpha) override
    {
        if (layered_) {
            layered_->Present(surface, alpha);
            rest_timer_.start();
        }
    }
    void Move(int x, int y) override
    {
        const QPoint to(x, y);
        if (placed_ == to) return; // and where it is in device pixels stays
        Remember(to);
        native_.reset(); // where Qt puts it
        widget_->move(to);
        if (widget_->isVisible()) FitNativeSize();
    }
    // Between device pixels that window pixels do not reach (a window
    // manager's move to an odd device pixel at twice the density) Qt's
    // places in window pixels may fall a device pixel short: the window is
    // then moved on the X server in device pixels, from the anchor's place
    // there.
    void MoveBeside(const PlatformWindow& anchor, QPoint offset) override
    {
        const auto* beside = dynamic_cast<const QtWindow*>(&anchor);
        xcb_connection_t* connection = X11Connection();
        // The anchor's ratio: the window goes to the anchor's screen (when
        // the console moves to a screen of another ratio, the anchor is
        // there first).
        const double ratio = anchor.PixelRatio();
        if ((ratio == 1 && PixelRatio() == 1) || !beside || !connection || !widget_->isVisible()) {
            PlatformWindow::MoveBeside(anchor, offset);
            return;
        }
        const QPoint to = anchor.Position() + offset;
        const QPoint native = beside->NativePosition() + Scaled(offset, ratio);
        if (Position() == to && NativePosition() == native) return;
        Remember(to);
        native_ = native;
        const QSize size = NativeSize(ratio);
        const std::uint32_t geometry[] = {
            static_cast<std::uint32_t>(native.x()), static_cast<std::uint32_t>(native.y()),
            static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height())};
        xcb_configure_window(
            connection, XWindow(),
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, geometry);
        xcb_flush(connection);
    }
    // Where we last put the window: a window manager confirms moves late, and
    // until then Qt reports an older place (a shake would leave it drifted).
    // A move the window manager makes on its own replaces it.
    QPoint Position() const override { return placed_.value_or(widget_->pos()); }
    void Show() override
    {
        widget_->show();
        // Again on the X window now shown: one made before (for its
        // stay-on-top) does not get the role set earlier.
        widget_->setWindowRole(name_);
        FitNativeSize();
    }
    void Hide() override { widget_->hide(); }
    bool IsVisible() const override { return widget_->isVisible(); }
    void SetStayOnTop(bool on_top) override
    {
        // Through the window handle: the widget's own flag re-creates the window.
        widget_->winId();
        if (QWindow* window = widget_->windowHandle()) {
            window->setFlag(Qt::WindowStaysOnTopHint, on_top);
        }
    }
    void SetCursor(CursorShape shape) override { widget_->setCursor(QtCursor(shape)); }
    void SetCaption(const QString& caption) override { widget_->setWindowTitle(caption); }
    QString Name() const override { return name_; }
    void StartSystemMove() override
    {
        QWindow* window = widget_->windowHandle();
        if (window && LeftButtonHeld(window)) {
            window->startSystemMove();
        }
    }
    void AddWayOut(WayOut way) override { ways_out_ |= static_cast<std::uint8_t>(way); }
    void AccessibleChanged(int focus_item) override
    {
        if (layered_) WindowItemsChanged(layered_, focus_item);
    }

private:
    // Our recent moves, which the window manager may still confirm, late,
    // out of turn or more than once (a shake asks for two places 20 ms
    // apart, dozens of times a second).
    static constexpr std::size_t MaxRecentMoves = 64;
    static constexpr std::chrono::milliseconds RecentMoveAge{3000};
    struct OurMove {
        QPoint to;
        std::chrono::steady_clock::time_point at;
    };

    static xcb_connection_t* X11Connection()
    {
        const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        return x11 ? x11->connection() : nullptr;
    }

    // A place in window pixels in device pixels, as Qt maps it.
    static QPoint Scaled(QPoint at, double ratio) { return (QPointF(at) * ratio).toPoint(); }

    // The X window now showing the widget (the widget's own id stays that
    // of the first one when Qt makes it anew).
    xcb_window_t XWindow() const { return static_cast<xcb_window_t>(widget_->windowHandle()->winId()); }

    // The window's size in device pixels: its size in window pixels times
    // the ratio, as its surface is drawn. Qt maps a window's corners, not
    // its size, so at 1.5 a window at an odd place comes out a device pixel
    // short in each direction (and its last row and column undrawn).
    QSize NativeSize(double ratio) const { return (QSizeF(OuterSize()) * ratio).toSize(); }
    // Qt also asks the window manager for sizes in steps of one window pixel
    // in device pixels, rounded (2 at 1.5): openbox then takes a device
    // pixel off an odd size. The size hints Qt has just written are given
    // again without the step, and the window its size in device pixels.
    // At 1 only after a change of screen (Qt keeps the device size the
    // window had on the other screen).
    void FitNativeSize(bool even_at_1 = false)
    {
        xcb_connection_t* connection = X11Connection();
        if (!connection || (PixelRatio() == 1 && !even_at_1) || !widget_->windowHandle()) return;
        const QSize size = NativeSize(PixelRatio());
        const xcb_window_t window = XWindow();
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> hints(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                                                    XCB_ATOM_WM_SIZE_HINTS, 0, SizeHintsFields),
                                   nullptr),
            &std::free);
        if (hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= int(SizeHintsFields * 4)) {
            std::array<std::uint32_t, SizeHintsFields> fields;
            std::memcpy(fields.data(), xcb_get_property_value(hints.get()), sizeof fields);
            enum : std::uint32_t { MinSize = 16, MaxSize = 32, ResizeStep = 64 };
            fields[0] = (fields[0] & ~ResizeStep) | MinSize | MaxSize;
            fields[5] = fields[7] = static_cast<std::uint32_t>(size.width());  // minimum and maximum width
            fields[6] = fields[8] = static_cast<std::uint32_t>(size.height()); // and height
            fields[9] = fields[10] = 1;                                        // the step
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, SizeHintsFields, fields.data());
        }
        const std::uint32_t extent[] = {static_cast<std::uint32_t>(size.width()),
                                        static_cast<std::uint32_t>(size.height())};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, extent);
        xcb_flush(connection);
    }
    static constexpr std::uint32_t SizeHintsFields = 18; // of WM_SIZE_HINTS

    // The window's top-left corner on the screen in device pixels.
    QPoint NativePosition() const { return native_.value_or(Scaled(Position(), PixelRatio())); }

    // The window's top-left corner on the X server, in device pixels; none
    // off X11 or at one device pixel a window pixel.
    std::optional<QPoint> ServerPosition() const
    {
        xcb_connection_t* connection = X11Connection();
        if (!connection || PixelRatio() == 1) return std::nullopt;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, XWindow(), root, 0, 0),
                                            nullptr),
            &std::free);
        if (!reply) return std::nullopt;
        return QPoint(reply->dst_x, reply->dst_y);
    }

    // Our move to `to`, which the window system is to confirm.
    void Remember(QPoint to)
    {
        placed_ = to;
        if (ours_.size() == MaxRecentMoves) {
            ours_.pop_front();
        }
        ours_.push_back({to, std::chrono::steady_clock::now()});
    }

    bool Watch(QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            if (Leaves(WayOut::DoubleClick) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                EndProgram();
                return true;
            }
            return false;
        case QEvent::Close:
            // The window stays; the program ends, or its events decide.
            event->ignore();
            if (Leaves(WayOut::Close)) {
                EndProgram();
            } else {
                Tell([](WindowEvents& events) { events.CloseRequested(); });
            }
            return true;
        case QEvent::Move:
            Confirm(widget_->pos());
            FollowScreen();
            return false;
        // Qt 6.4 tells a widget its window went to another screen this way
        // (and the move may come first).
        case QEvent::ScreenChangeInternal: FollowScreen(); return false;
        default: return false;
        }
    }

    bool Leaves(WayOut way) const { return (ways_out_ & static_cast<std::uint8_t>(way)) != 0; }

    // On a screen of another density the window is drawn again at its ratio
    // (the input shape follows the new surface), at its size in device
    // pixels there.
    void FollowScreen()
    {
        const double ratio = PixelRatio();
        if (ratio == ratio_) return;
        ratio_ = ratio;
        native_.reset();
        PixelRatioChanged();
        if (widget_->isVisible()) FitNativeSize(true);
        ResettleLater();
    }

    static void EndProgram()
    {
        Dispatch([] { TheDesktop().Quit(); });
    }

    // Tells the window's events, at once or, while the program waits on
    // work, later, if the window is still there.
    void Tell(std::function<void(WindowEvents&)> call)
    {
        if (events_) {
            TheScheduler().HandleInput([widget = widget_, events = events_, call = std::move(call)] {
                if (widget) call(*events);
            });
        }
    }

    // The window system reports the window at `now`: a confirmation of one
    // of our recent moves, or a move of the window manager's own.
    void Confirm(QPoint now)
    {
        const auto old = std::chrono::steady_clock::now() - RecentMoveAge;
        while (!ours_.empty() && ours_.front().at < old) {
            ours_.pop_front();
        }
        const bool ours = std::any_of(ours_.begin(), ours_.end(), [&](const OurMove& move) { return move.to == now; });
        if (ours || !placed_ || *placed_ == now || !widget_->isVisible()) {
            return;
        }
        const QPoint from = *placed_;
        placed_ = now;
        native_ = ServerPosition();
        if (Settling()) return;
        Tell([from, now](WindowEvents& events) { events.Moved(from, now); });
    }

    // When the console goes to a screen of another ratio, Qt maps each
    // window's place again as each window changes screen, the satellites
    // after the main window: for a moment the places reported are Qt's, not
    // a window manager's moves. They are taken as they come, and once every
    // window has settled the satellites are placed again from the main
    // window.
    static constexpr std::chrono::milliseconds ScreenSettle{400};
    static inline std::chrono::steady_clock::time_point screen_changed_at_;
    static inline bool resettle_pending_ = false;
    static bool Settling() { return std::chrono::steady_clock::now() - screen_changed_at_ < ScreenSettle; }
    static void ResettleLater()
    {
        screen_changed_at_ = std::chrono::steady_clock::now();
        if (resettle_pending_) return;
        resettle_pending_ = true;
        QTimer::singleShot(ScreenSettle, qApp, [] {
            resettle_pending_ = false;
            if (Settling()) {
                ResettleLater(); // another window changed screen meanwhile
                return;
            }
            if (QtWindow* main = main_window_) {
                main->native_ = main->ServerPosition();
                const QPoint at = main->Position();
                main->Tell([at](WindowEvents& events) { events.Moved(at, at); });
            }
        });
    }

public:
    // The window the others are placed beside, told when the console has
    // settled on another screen.
    static inline QtWindow* main_window_ = nullptr;

private:
    // At a ratio other than 1 a window manager's move by a device pixel may
    // leave the window's place in window pixels as it was: Qt then reports
    // no move, and the satellites would stay a device pixel off. Such a move
    // (not one of ours) is told as a move from the place to itself, the
    // window's place in device pixels changed.
    void WatchNative(const xcb_configure_notify_event_t& event)
    {
        if (PixelRatio() == 1 || !widget_ || !widget_->isVisible() || !widget_->windowHandle() ||
            event.window != XWindow() || !placed_) {
            return;
        }
        std::optional<QPoint> now;
        if (event.response_type & ConfigureWatcher::SentByAClient) {
            now = QPoint(event.x, event.y);
        } else {
            now = ServerPosition();
        }
        if (!now || *now == NativePosition()) return;
        if (Settling()) {
            native_ = *now;
            return;
        }
        const double ratio = PixelRatio();
        const bool ours = std::any_of(ours_.begin(), ours_.end(),
                                      [&](const OurMove& move) { return Scaled(move.to, ratio) == *now; });
        if (ours) return;
        native_ = *now;
        const QPoint at = *placed_;
        Tell([at](WindowEvents& events) { events.Moved(at, at); });
    }

    QString name_;
    QPointer<QWidget> widget_;
    LayeredWidget* layered_;
    bool owned_;
    WindowEvents* events_;
    WindowWatcher watcher_;
    ConfigureWatcher configure_watcher_;
    std::optional<QPoint> placed_;
    // Where we or the window manager last put the window in device pixels,
    // when that is not where Qt maps placed_ to.
    std::optional<QPoint> native_;
    std::deque<OurMove> ours_;
    std::uint8_t ways_out_ = 0;                   // WayOut bits
    double ratio_ = widget_->devicePixelRatioF(); // the one last drawn at
    QTimer rest_timer_;                           // from the last frame presented
};

} // namespace

QtDesktop::QtDesktop()
{
    InstallAccessibility();
    // A compositor may be started or stopped while the program runs: the
    // shapes follow (the X server tells no client by itself; asked twice a
    // second, a round trip each time).
    compositing = CompositorRunning();
    auto* compositor_watch = new QTimer(qApp);
    QObject::connect(compositor_watch, &QTimer::timeout, [] {
        const bool now = CompositorRunning();
        if (now == compositing) return;
        compositing = now;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* layered = dynamic_cast<LayeredWidget*>(widget)) {
                layered->Reshape();
                layered->update();
            }
        }
    });
    compositor_watch->start(500);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState state) {
        if (on_activation_) {
            TheScheduler().HandleInput([this, active = state == Qt::ApplicationActive] {
                if (on_activation_) on_activation_(active);
            });
        }
    });
}

QtDesktop::~QtDesktop() = default;

std::unique_ptr<PlatformWindow> QtDesktop::CreateLayeredWindow(const QString& name, QSize size, WindowRole role,
                                                               WindowEvents* events)
{
    auto* widget = new LayeredWidget(role == WindowRole::Main ? nullptr : main_.data(), role, events);
    widget->setFixedSize(size);
    if (role == WindowRole::Main) {
        main_ = widget;
    }
    auto window = std::make_unique<QtWindow>(name, widget, widget, true, events);
    if (role == WindowRole::Main) QtWindow::main_window_ = window.get();
    return window;
}

std::unique_ptr<PlatformWindow> QtDesktop::CreateWidgetWindow(const QString& name, QWidget* content, WindowRole role,
                                                              WindowEvents* events)
{
    content->setParent(role == WindowRole::Main ? nullptr : main_.data(), FlagsFor(role));
    if (role != WindowRole::Main) {
        content->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    return std::make_unique<QtWindow>(name, content, nullptr, false, events);
}

QRect QtDesktop::WorkArea() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
}

namespace {

// A file dialog leaves the heap full of holes once it is gone (its model of
// the folders, their icons, the widgets): they go back to the system rather
// than stay resident for the rest of the run. Once per dialog, a few
// milliseconds at most.
void ReturnFreedMemory()
{
    malloc_trim(0);
}

} // namespace

std::optional<std::string> QtDesktop::OpenFileDialog(const QString& title, const QStringList& filters)
{
    const QString path = AroundDialog(
        [&] { return QFileDialog::getOpenFileName(main_, title, last_folder_, filters.join(QStringLiteral(";;"))); });
    ReturnFreedMemory();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    last_folder_ = QFileInfo(path).absolutePath();
    return path.toStdString();
}

std::optional<std::string> QtDesktop::SaveFileDialog(const QString& title)
{
    // The dialog asks before it replaces a file.
    const QString path = AroundDialog([&] { return QFileDialog::getSaveFileName(main_, title, last_folder_); });
    ReturnFreedMemory();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    last_folder_ = QFileInfo(path).absolutePath();
    return path.toStdString();
}

QString QtDesktop::ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void QtDesktop::SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void QtDesktop::ShowMessage(const QString& text)
{
    AroundDialog([&] { QMessageBox::warning(main_, QStringLiteral("Vantrel"), text); });
}

void QtDesktop::ShowErrorReport(const QString& text)
{
    AroundDialog([&] { QMessageBox::critical(main_, QStringLiteral("Vantrel"), text); });
}

void QtDesktop::SetActivationHandler(std::function<void(bool active)> handler)
{
    on_activation_ = std::move(handler);
}

QWidget* QtDesktop::MainWidget() const
{
    return main_;
}

void QtDesktop::SetMainWidget(QWidget* widget)
{
    main_ = widget;
}

void QtDesktop::Quit()
{
    // Not quit(): that first asks every window to close, and our windows
    // refuse the window manager's closes.
    QCoreApplication::exit(0);
}

namespace {

int signal_pipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void QuitOnTerminationSignals()
{
    if (signal_pipe[0] >= 0 || ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        Dispatch([] { TheDesktop().Quit(); });
    });
    struct sigaction action { };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT}) {
        ::sigaction(signal, &action, nullptr);
    }
}

bool HasXDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        return false;
    }
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

} // namespace platform
