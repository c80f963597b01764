// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/display.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "platform/assertion.h"
#include "platform/resource_store.h"
#include "solver/elapsed_text.h"

TfDisplay* fDisplay = nullptr;

namespace {

const char* const kUnit = "Display";

// The console's font travels with the program, so that wrapping, and with it
// the wipe, is the same on every machine.
QString ConsoleFontFamily()
{
    static const QString family = [] {
        const auto bytes = resources::Find("tahoma");
        if (!bytes) {
            Assert("TfDisplay : La ressource TAHOMA n'existe pas", kUnit);
        }
        const int id = QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            Assert("TfDisplay : La police TAHOMA est illisible", kUnit);
        }
        return families.front();
    }();
    return family;
}

QFont ConsoleFont()
{
    QFont font(ConsoleFontFamily());
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

constexpr QRgb kFrameColour = qRgb(50, 50, 50);
constexpr QRgb kTextColour = qRgb(0, 128, 0);
// Room around the text inside the frame.
constexpr int kTextMargin = 2;
// Tahoma's own line spacing at 11 px (its Windows ascent and descent, 2049
// and 423 of 2048 units); Qt would take the tighter typographic one.
constexpr int kLineHeight = 13;

} // namespace

TfDisplay::TfDisplay()
{
    platform::TextConsoleLook look;
    look.font = ConsoleFont(); // first: it may assert
    look.size = QSize(ClientWidth, ClientHeight);
    look.frame = QColor(kFrameColour);
    look.background = Qt::black;
    look.text = QColor(kTextColour);
    look.margin = kTextMargin;
    look.line_height = kLineHeight;
    console_ =
        platform::TheDesktop().CreateTextConsole(QStringLiteral("fDisplay"), look, platform::WindowRole::Satellite);
    console_->Window().SetStayOnTop(true);
    if (!fDisplay) {
        fDisplay = this;
    }
}

TfDisplay::~TfDisplay()
{
    StopTimer();
    if (fDisplay == this) {
        fDisplay = nullptr;
    }
    console_.reset();
}

void TfDisplay::Print(const QString& text, bool clear_first)
{
    const std::size_t before = PendingText.size();
    if (clear_first) {
        PendingText.push_back(ClearMark);
    }
    for (char32_t c : text.toUcs4()) {
        PendingText.push_back(c);
    }
    const std::size_t added = PendingText.size() - before;
    if (added > 0) {
        if (message_open_ && !messages_.empty()) {
            messages_.back().left += added;
        } else {
            // A new message: what is queued before it is typed by the time
            // it has waited CatchUpTime.
            if (before > 0) {
                deadlines_.push_back({before, platform::TheScheduler().Now() + CatchUpTime});
            }
            messages_.push_back({added, false});
        }
        message_open_ = true;
    }
    StartTimer();
}

void TfDisplay::PrintLine(const QString& text, bool clear_first)
{
    Print(text + QChar(u'\r'), clear_first);
}

void console::Print(const QString& text, bool clear_first)
{
    if (fDisplay) fDisplay->Print(text, clear_first);
}

void console::PrintLine(const QString& text, bool clear_first)
{
    if (fDisplay) fDisplay->PrintLine(text, clear_first);
}

void console::PrintTime(const QString& caption, long double seconds)
{
    if (fDisplay) fDisplay->PrintTime(caption, seconds);
}

void TfDisplay::PrintTime(const QString& caption, long double seconds)
{
    // The user's decimal separator; one that is not a single ASCII character
    // is put in after formatting.
    const QString separator = QLocale().decimalPoint();
    const bool ascii = separator.size() == 1 && separator.front().unicode() < 0x80;
    const auto figure = FormatElapsed(seconds, ascii ? separator.front().toLatin1() : '.');
    if (!figure) {
        return;
    }
    QString line = QString::fromStdString(*figure);
    if (!ascii) {
        line.replace(line.indexOf(u'.'), 1, separator);
    }
    PrintLine(caption + u' ' + line, false);
}

namespace {

// A carriage return or line feed each make one line break.
QString Typed(char32_t c)
{
    return (c == U'\r' || c == U'\n') ? QStringLiteral("\n") : QString::fromUcs4(&c, 1);
}

} // namespace

void TfDisplay::Timer1Timer()
{
    StopTimer();
    message_open_ = false;
    // Every page shows for a tick at least: a wipe waits for the next one.
    const std::size_t quota = TickQuota();
    for (std::size_t typed = 0; typed < quota && !PendingText.empty(); ++typed) {
        if (typed > 0 && NextWipes()) {
            break;
        }
        TypeNext();
    }
    if (!PendingText.empty()) {
        StartTimer();
    }
}

std::size_t TfDisplay::TickQuota() const
{
    const double now = platform::TheScheduler().Now();
    std::size_t quota = 1;
    for (const Deadline& deadline : deadlines_) {
        // The ticks left until it, this one included.
        const double ticks = std::max(1.0, std::floor((deadline.due - now) / TypingInterval) + 1);
        quota = std::max(quota, static_cast<std::size_t>(std::ceil(static_cast<double>(deadline.characters) / ticks)));
    }
    return quota;
}

bool TfDisplay::NextWipes() const
{
    return PendingText.front() == ClearMark || LineCount() > MaxLines || NextNeedsAPage();
}

bool TfDisplay::NextNeedsAPage() const
{
    if (!cursor_shown_ || messages_.empty() || messages_.front().begun) {
        return false;
    }
    // The message up to its first wipe mark, as it would be typed, but for
    // its last character: that one may start the ninth line.
    QString part;
    const std::size_t length = messages_.front().left;
    for (std::size_t i = 0; i < length && PendingText[i] != ClearMark; ++i) {
        part += Typed(PendingText[i]);
    }
    part.chop(1);
    // A single line wipes where it wraps past the page, as it always has.
    if (!part.contains(u'\n')) {
        return false;
    }
    const QString cursor = QString::fromUcs4(&CursorMark, 1);
    const QString here = text_.left(text_.size() - cursor.size()) + part + cursor;
    return console_->LineCountOf(here) > MaxLines && console_->LineCountOf(part + cursor) <= MaxLines;
}

void TfDisplay::TypeNext()
{
    const char32_t c = PendingText.front();
    const QString cursor = QString::fromUcs4(&CursorMark, 1);
    const bool own_page = NextNeedsAPage();
    if (!messages_.empty()) {
        messages_.front().begun = true;
    }
    if (c == ClearMark) {
        cursor_shown_ = true;
        SetMemoText(cursor);
    } else {
        QString text = text_;
        if (own_page || LineCount() > MaxLines) {
            cursor_shown_ = true; // full: wipe, and this character starts the top line
            text = cursor;
        }
        const QString typed = Typed(c);
        // Before the first wipe there is no cursor mark to type in front of.
        if (cursor_shown_) {
            text.insert(text.size() - cursor.size(), typed);
        } else {
            text.append(typed);
        }
        SetMemoText(text);
    }
    PendingText.pop_front();
    if (!messages_.empty() && --messages_.front().left == 0) {
        messages_.pop_front();
    }
    // Each deadline counts from the front, the earliest the fewest.
    for (Deadline& deadline : deadlines_) {
        --deadline.characters;
    }
    while (!deadlines_.empty() && deadlines_.front().characters == 0) {
        deadlines_.pop_front();
    }
}

void TfDisplay::StartTimer()
{
    if (!Timer1) { // a running timer keeps its pace
        // The queue and its typing are the console's own: it types on while
        // a search holds the rest of the program back.
        Timer1 = platform::TheScheduler().StartTimer(
            TypingInterval, [this] { Timer1Timer(); }, true);
    }
}

void TfDisplay::StopTimer()
{
    if (Timer1) {
        platform::TheScheduler().StopTimer(*Timer1);
        Timer1.reset();
    }
}

void TfDisplay::SetMemoText(const QString& text)
{
    if (text == text_) {
        return;
    }
    text_ = text;
    console_->SetText(text);
}

int TfDisplay::LineCount() const
{
    return console_->LineCount();
}

QString TfDisplay::VisibleText() const
{
    return console_->Text();
}

void TfDisplay::Show()
{
    console_->Window().Show();
}

void TfDisplay::Hide()
{
    console_->Window().Hide();
}

bool TfDisplay::IsVisible() const
{
    return console_->Window().IsVisible();
}

void TfDisplay::Move(int x, int y)
{
    console_->Window().Move(x, y);
}

QPoint TfDisplay::Position() const
{
    return console_->Window().Position();
}

void TfDisplay::SetStayOnTop(bool on_top)
{
    console_->Window().SetStayOnTop(on_top);
}

void TfDisplay::FollowWindowManagerMoves(std::function<void(QPoint offset)> follow)
{
    console_->FollowWindowManagerMoves(std::move(follow));
}
