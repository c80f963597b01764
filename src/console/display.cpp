#include "display.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>
#include <QPalette>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>

#include "assertion.h"
#include "elapsed_text.h"
#include "resource_store.h"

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
        const int id = QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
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

// The same colours whatever the state: the console is disabled (it takes no
// input) but must not look it.
void SetColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour)
{
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, role, colour);
    }
}

constexpr QRgb kFrameColour = qRgb(50, 50, 50);
constexpr QRgb kTextColour = qRgb(0, 128, 0);
// Room around the text inside the memo.
constexpr int kTextMargin = 2;
// Tahoma's own line spacing at 11 px (its Windows ascent and descent, 2049
// and 423 of 2048 units); Qt would take the tighter typographic one.
constexpr int kLineHeight = 13;

} // namespace

TfDisplay::TfDisplay()
{
    const QFont font = ConsoleFont(); // first: it may assert
    frame_ = new QWidget;
    // The form: a one-pixel frame in its own colour around the memo.
    frame_->setObjectName(QStringLiteral("fDisplay"));
    frame_->resize(ClientWidth, ClientHeight);
    frame_->setAutoFillBackground(true);
    QPalette frame_palette = frame_->palette();
    SetColour(frame_palette, QPalette::Window, QColor(kFrameColour));
    frame_->setPalette(frame_palette);
    frame_->setFont(font);
    frame_->setFocusPolicy(Qt::NoFocus);

    Memo1 = new QTextEdit(frame_);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(1, 1, ClientWidth - 2, ClientHeight - 2);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setReadOnly(true);
    Memo1->setAcceptRichText(false);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setTextInteractionFlags(Qt::NoTextInteraction);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);
    Memo1->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette memo_palette = Memo1->palette();
    SetColour(memo_palette, QPalette::Base, Qt::black);
    SetColour(memo_palette, QPalette::Window, Qt::black);
    SetColour(memo_palette, QPalette::Text, QColor(kTextColour));
    Memo1->setPalette(memo_palette);
    Memo1->viewport()->setAutoFillBackground(true);
    Memo1->setFont(font);
    Memo1->document()->setDefaultFont(font);
    Memo1->document()->setDocumentMargin(kTextMargin);
    // Wrap at a fixed width rather than the viewport's: the viewport only
    // learns its size when shown, and the line count must not wait for that.
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setLineWrapMode(QTextEdit::FixedPixelWidth);
    Memo1->setLineWrapColumnOrWidth(ClientWidth - 2);

    frame_->setEnabled(false); // no mouse or keyboard input
    frame_->ensurePolished();

    window_ = platform::TheDesktop().CreateWidgetWindow(QStringLiteral("fDisplay"), frame_,
                                                        platform::WindowRole::Satellite);
    window_->SetStayOnTop(true);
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
    window_.reset();
    delete frame_.data();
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
        Timer1 = platform::TheScheduler().StartTimer(TypingInterval, [this] { Timer1Timer(); });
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
    Memo1->setPlainText(text);
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(kLineHeight, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(spacing);
}

int TfDisplay::LineCount() const
{
    QTextDocument* document = Memo1->document();
    document->documentLayout()->documentSize(); // finishes the layout
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        lines += block.layout()->lineCount();
    }
    if (document->lastBlock().text().isEmpty()) {
        lines -= document->lastBlock().layout()->lineCount(); // a last empty line does not count
    }
    return lines;
}

QString TfDisplay::VisibleText() const
{
    return Memo1->toPlainText();
}

void TfDisplay::Show()
{
    window_->Show();
}

void TfDisplay::Hide()
{
    window_->Hide();
}

bool TfDisplay::IsVisible() const
{
    return window_->IsVisible();
}

void TfDisplay::Move(int x, int y)
{
    window_->Move(x, y);
}

QPoint TfDisplay::Position() const
{
    return window_->Position();
}

void TfDisplay::SetStayOnTop(bool on_top)
{
    window_->SetStayOnTop(on_top);
}
