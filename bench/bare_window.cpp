// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Qt window of the main window's size, centred on the screen: what
// any Qt program costs to start and to hold, next to which vantrel's own
// figures are read.
#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setFixedSize(700, 505);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(32, 34, 38));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
    window.show();
    return QApplication::exec();
}
