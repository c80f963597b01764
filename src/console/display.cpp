// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/display.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>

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
    if (clear_first) {
        PendingText.push_back(ClearMark);
    }
    for (char32_t c : text.toUcs4()) {
        PendingText.push_back(c);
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

void TfDisplay::Timer1Timer()
{
    StopTimer();
    if (PendingText.empty()) {
        return;
    }
    const char32_t c = PendingText.front();
    const QString cursor = QString::fromUcs4(&CursorMark, 1);
    if (c == ClearMark) {
        cursor_shown_ = true;
        SetMemoText(cursor);
    } else {
        QString text = text_;
        if (LineCount() > MaxLines) {
            cursor_shown_ = true; // full: wipe, and this character starts the top line
            text = cursor;
        }
        // A carriage return or line feed each make one line break.
        const QString typed = (c == U'\r' || c == U'\n') ? QStringLiteral("\n") : QString::fromUcs4(&c, 1);
        // Before the first wipe there is no cursor mark to type in front of.
        if (cursor_shown_) {
            text.insert(text.size() - cursor.size(), typed);
        } else {
            text.append(typed);
        }
        SetMemoText(text);
    }
    PendingText.pop_front();
    if (!PendingText.empty()) {
        StartTimer();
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
