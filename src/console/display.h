// SPDX-License-Identifier: GPL-3.0-or-later
// The status console: a small stay-on-top window that types the program's
// messages in green on black, one character every 50 ms, always followed by
// the cursor mark. Other windows only queue text and return at once.
//
// What one moment queues (the texts queued between two typing ticks: one
// handler's, such as the three lines of a solve's report) is a message. The
// console keeps up with quick hands: a message never waits for more than
// CatchUpTime of older text, which is typed faster when there is more; and
// a message of several lines that fits on a page is not cut by the wipe of
// a full page: the page is wiped before it instead.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/desktop.h"
#include "platform/scheduler.h"

class QWidget;

// Reaching it while typing wipes the console; never shown.
inline constexpr char32_t ClearMark = U'\f';
// Ends the console's text; typed characters go in front of it.
inline constexpr char32_t CursorMark = U'\u00a4';

class TfDisplay {
public:
    static constexpr int ClientWidth = 228;
    static constexpr int ClientHeight = 125;
    static constexpr std::uint32_t TypingInterval = 50; // ms per character
    // More displayed lines than this and the next character wipes first.
    static constexpr int MaxLines = 8;
    // The longest a message waits for the text queued before it (ms): 40
    // characters at the typing pace, more are typed faster.
    static constexpr double CatchUpTime = 2000;

    // Has TheDesktop() make its text window (hidden); while it lives,
    // fDisplay points to it.
    TfDisplay();
    ~TfDisplay();
    TfDisplay(const TfDisplay&) = delete;
    TfDisplay& operator=(const TfDisplay&) = delete;

    // Queues Text, after a wipe when clear_first; typing starts with the next
    // tick, and a tick already due is neither restarted nor delayed.
    void Print(const QString& text, bool clear_first);
    // Print of the text and a carriage return.
    void PrintLine(const QString& text, bool clear_first = false);
    // Queues "Caption 12.34 ms" with the unit that keeps the figure above
    // one; nothing at all for a nanosecond or less.
    void PrintTime(const QString& caption, long double seconds);

    void Show();
    void Hide();
    bool IsVisible() const;
    void Move(int x, int y);
    QPoint Position() const;
    QSize Size() const { return {ClientWidth, ClientHeight}; }
    void SetStayOnTop(bool on_top);
    // Called with the offset when the window manager moves the console's
    // window (an Alt-drag on it).
    void FollowWindowManagerMoves(std::function<void(QPoint offset)> follow);

    // What the console shows, lines separated by '\n'.
    QString VisibleText() const;
    // Lines as displayed at the console's width (wrapped lines count as
    // several, a last empty line does not), shown or not.
    int LineCount() const;
    // Characters still to type.
    std::size_t PendingCount() const { return PendingText.size(); }

    // The look of the console, for the stage and screenshots.
    QWidget& Content() const { return console_->Content(); }
    platform::PlatformWindow& Window() const { return console_->Window(); }

private:
    // A message still to type, whole or in part.
    struct Message {
        std::size_t left = 0; // its characters still in PendingText
        bool begun = false;   // its first character is typed
    };
    // The first `characters` of PendingText are to be typed by `due` (the
    // clock's ms): the text queued before a later message.
    struct Deadline {
        std::size_t characters = 0;
        double due = 0;
    };

    void Timer1Timer();
    // How many characters this tick types: one, or more to meet a deadline.
    std::size_t TickQuota() const;
    // Whether typing the next character wipes the console first.
    bool NextWipes() const;
    // Whether the next message, begun now, would be cut by a full page's
    // wipe and would fit on a page of its own.
    bool NextNeedsAPage() const;
    // Types the first character of PendingText.
    void TypeNext();
    void StartTimer();
    void StopTimer();
    void SetMemoText(const QString& text);

    std::unique_ptr<platform::TextConsole> console_;
    QString text_; // the console's text, lines separated by '\n'
    std::deque<char32_t> PendingText;
    std::deque<Message> messages_;   // PendingText, message by message
    std::deque<Deadline> deadlines_; // earliest first
    bool message_open_ = false;      // no tick since the last Print: it adds to its message
    std::optional<platform::TimerId> Timer1;
    bool cursor_shown_ = false; // the text ends with CursorMark (after the first wipe)
};

// The console of this process, or null when there is none.
extern TfDisplay* fDisplay;

// What the other windows say: queued on the console when there is one, and
// dropped when there is none (before it is made, after it is gone).
namespace console {
void Print(const QString& text, bool clear_first);
void PrintLine(const QString& text, bool clear_first = false);
void PrintTime(const QString& caption, long double seconds);
} // namespace console
