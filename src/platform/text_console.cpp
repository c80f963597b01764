// SPDX-License-Identifier: GPL-3.0-or-later
// The text console's widgets: a frame around a read-only QTextEdit, made
// here so that no other layer builds Qt widgets.
#include <QAbstractTextDocumentLayout>
#include <QPalette>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>

#include "platform/desktop.h"
#include "platform/qt_accessibility.h"

namespace platform {

namespace {

// The same colours whatever the state: the console is disabled (it takes no
// input) but must not look it.
void SetColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour)
{
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, role, colour);
    }
}

// The memo: read-only plain text in the console's font and colours,
// wrapped at a fixed width.
QTextEdit* MakeMemo(QWidget* frame, const QString& name, const TextConsoleLook& look)
{
    auto* memo = new QTextEdit(frame);
    memo->setObjectName(name);
    memo->setGeometry(1, 1, look.size.width() - 2, look.size.height() - 2);
    memo->setFrameStyle(QFrame::NoFrame);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setReadOnly(true);
    memo->setAcceptRichText(false);
    memo->setUndoRedoEnabled(false);
    memo->setTextInteractionFlags(Qt::NoTextInteraction);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setContextMenuPolicy(Qt::NoContextMenu);
    memo->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette memo_palette = memo->palette();
    SetColour(memo_palette, QPalette::Base, look.background);
    SetColour(memo_palette, QPalette::Window, look.background);
    SetColour(memo_palette, QPalette::Text, look.text);
    memo->setPalette(memo_palette);
    memo->viewport()->setAutoFillBackground(true);
    memo->setFont(look.font);
    memo->document()->setDefaultFont(look.font);
    memo->document()->setDocumentMargin(look.margin);
    // Wrap at a fixed width rather than the viewport's: the viewport only
    // learns its size when shown, and the line count must not wait for that.
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setLineWrapMode(QTextEdit::FixedPixelWidth);
    memo->setLineWrapColumnOrWidth(look.size.width() - 2);
    QuietTextChanges(memo);
    return memo;
}

void Fill(QTextEdit* memo, const QString& text, int line_height)
{
    memo->setPlainText(text);
    QuietTextChanges(memo); // setting the text tells the text edit's control again
    QTextCursor all(memo->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(line_height, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(spacing);
}

int Lines(const QTextEdit* memo)
{
    QTextDocument* document = memo->document();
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

class WidgetTextConsole : public TextConsole {
public:
    WidgetTextConsole(Desktop& desktop, const QString& name, const TextConsoleLook& look, WindowRole role)
        : line_height_(look.line_height)
    {
        auto frame = std::make_unique<QWidget>();
        // The frame: one pixel in its own colour around the text.
        frame->setObjectName(name);
        frame->resize(look.size);
        frame->setAutoFillBackground(true);
        QPalette frame_palette = frame->palette();
        SetColour(frame_palette, QPalette::Window, look.frame);
        frame->setPalette(frame_palette);
        frame->setFont(look.font);
        frame->setFocusPolicy(Qt::NoFocus);

        memo_ = MakeMemo(frame.get(), QStringLiteral("Memo1"), look);
        // Lays out texts the console does not show: never shown itself.
        ruler_ = MakeMemo(frame.get(), QStringLiteral("Ruler"), look);
        ruler_->hide();

        frame->setEnabled(false); // no mouse or keyboard input
        frame->ensurePolished();

        window_ = desktop.CreateWidgetWindow(name, frame.get(), role, &moves_);
        frame_ = frame.release();
    }

    ~WidgetTextConsole() override
    {
        window_.reset();
        delete frame_.data();
    }

    void SetText(const QString& text) override
    {
        const QString before = memo_->toPlainText();
        Fill(memo_, text, line_height_);
        Speak(before, text);
    }
    QString Text() const override { return memo_->toPlainText(); }
    int LineCount() const override { return Lines(memo_); }
    int LineCountOf(const QString& text) const override
    {
        Fill(ruler_, text, line_height_);
        return Lines(ruler_);
    }

    PlatformWindow& Window() override { return *window_; }
    QWidget& Content() override { return *frame_; }
    void FollowWindowManagerMoves(std::function<void(QPoint offset)> follow) override
    {
        moves_.follow = std::move(follow);
    }

private:
    // What the change from `before` typed (the text between what the two
    // share at their start and at their end) goes to the screen reader a
    // whole line at a time, as each line is finished; a text that lost
    // some of its old text (a wipe) starts a new line.
    void Speak(const QString& before, const QString& after)
    {
        qsizetype start = 0;
        while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
        qsizetype end = 0;
        while (end < before.size() - start && end < after.size() - start &&
               before[before.size() - 1 - end] == after[after.size() - 1 - end]) {
            ++end;
        }
        if (before.size() - start - end > 0) line_.clear();
        const QString typed = after.mid(start, after.size() - start - end);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            if (typed[i] != u'\n') {
                if (line_.isEmpty()) line_start_ = static_cast<int>(start + i);
                line_ += typed[i];
                continue;
            }
            if (!line_.isEmpty()) AnnounceInsertedText(memo_, line_start_, line_ + u'\n');
            line_.clear();
        }
    }

    struct Moves : WindowEvents {
        void Moved(QPoint from, QPoint to) override
        {
            if (follow) follow(to - from);
        }
        std::function<void(QPoint offset)> follow;
    };

    int line_height_;
    Moves moves_; // outlives window_, which tells it
    // Ours, but the desktop may give it a Qt parent (the main window) that
    // could delete it first; it outlives window_, which shows it.
    QPointer<QWidget> frame_;
    QTextEdit* memo_ = nullptr;  // child of frame_
    QTextEdit* ruler_ = nullptr; // child of frame_, hidden
    QString line_;               // typed and not yet spoken
    int line_start_ = 0;         // where line_ begins in the text
    std::unique_ptr<PlatformWindow> window_;
};

} // namespace

std::unique_ptr<TextConsole> Desktop::CreateTextConsole(const QString& name, const TextConsoleLook& look,
                                                        WindowRole role)
{
    return std::make_unique<WidgetTextConsole>(*this, name, look, role);
}

} // namespace platform
