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

        memo_ = new QTextEdit(frame.get());
        memo_->setObjectName(QStringLiteral("Memo1"));
        memo_->setGeometry(1, 1, look.size.width() - 2, look.size.height() - 2);
        memo_->setFrameStyle(QFrame::NoFrame);
        memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo_->setReadOnly(true);
        memo_->setAcceptRichText(false);
        memo_->setUndoRedoEnabled(false);
        memo_->setTextInteractionFlags(Qt::NoTextInteraction);
        memo_->setFocusPolicy(Qt::NoFocus);
        memo_->setContextMenuPolicy(Qt::NoContextMenu);
        memo_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette memo_palette = memo_->palette();
        SetColour(memo_palette, QPalette::Base, look.background);
        SetColour(memo_palette, QPalette::Window, look.background);
        SetColour(memo_palette, QPalette::Text, look.text);
        memo_->setPalette(memo_palette);
        memo_->viewport()->setAutoFillBackground(true);
        memo_->setFont(look.font);
        memo_->document()->setDefaultFont(look.font);
        memo_->document()->setDocumentMargin(look.margin);
        // Wrap at a fixed width rather than the viewport's: the viewport only
        // learns its size when shown, and the line count must not wait for that.
        memo_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        memo_->setLineWrapMode(QTextEdit::FixedPixelWidth);
        memo_->setLineWrapColumnOrWidth(look.size.width() - 2);

        frame->setEnabled(false); // no mouse or keyboard input
        frame->ensurePolished();

        window_ = desktop.CreateWidgetWindow(name, frame.get(), role);
        frame_ = frame.release();
    }

    ~WidgetTextConsole() override
    {
        window_.reset();
        delete frame_.data();
    }

    void SetText(const QString& text) override
    {
        memo_->setPlainText(text);
        QTextCursor all(memo_->document());
        all.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        spacing.setLineHeight(line_height_, QTextBlockFormat::FixedHeight);
        all.mergeBlockFormat(spacing);
    }

    QString Text() const override { return memo_->toPlainText(); }

    int LineCount() const override
    {
        QTextDocument* document = memo_->document();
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

    PlatformWindow& Window() override { return *window_; }
    QWidget& Content() override { return *frame_; }

private:
    int line_height_;
    // Ours, but the desktop may give it a Qt parent (the main window) that
    // could delete it first; it outlives window_, which shows it.
    QPointer<QWidget> frame_;
    QTextEdit* memo_ = nullptr; // child of frame_
    std::unique_ptr<PlatformWindow> window_;
};

} // namespace

std::unique_ptr<TextConsole> Desktop::CreateTextConsole(const QString& name, const TextConsoleLook& look,
                                                        WindowRole role)
{
    return std::make_unique<WidgetTextConsole>(*this, name, look, role);
}

} // namespace platform
