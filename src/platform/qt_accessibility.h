// SPDX-License-Identifier: GPL-3.0-or-later
// The drawn windows as a screen reader sees them: each window's accessible
// items made into Qt's accessible objects (buttons, the grid as a table of
// cells), their changes and the keyboard's focus told over AT-SPI, and the
// console's lines spoken as they are typed.
#pragma once

#include <QString>

class QObject;
class QWidget;

namespace platform {

class WindowEvents;

// Has Qt ask us for the accessible objects of the described windows. Once,
// after the application object.
void InstallAccessibility();

// `widget` (a top-level window that draws itself) describes itself through
// `events`, for as long as the widget lives.
void DescribeWindow(QWidget* widget, WindowEvents* events);

// The described window's items may have changed, and the keyboard is on
// item `focus_item` (-1: none). Nothing is asked of the window while no
// screen reader listens.
void WindowItemsChanged(QWidget* widget, int focus_item);

// `text` was typed into a text widget at `position` of its text: the reader
// speaks it (AT-SPI's text-changed:insert).
void AnnounceInsertedText(QObject* text_widget, int position, const QString& text);

// The text widget reports only what AnnounceInsertedText tells: not every
// change of its whole text (a console rewrites it for each character).
void QuietTextChanges(QObject* text_widget);

} // namespace platform
