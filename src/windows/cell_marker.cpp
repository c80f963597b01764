// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/cell_marker.h"

#include <QColor>
#include <QPainter>
#include <QPen>

// Draws a translucent fill and an outline along one shared rounded rectangle into a new bitmap of
// the cell's size, which the caller then owns.
std::unique_ptr<Bitmap32> MakeCellMarker(QSize cell)
{
    auto marker = NewBitmap32(cell.width(), cell.height());
    QPainter painter(marker.get());
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen, 2 wide, straddles this edge and so covers 1.5 to 3.5 from the border.
    const QRectF frame = QRectF(QPointF(0, 0), QSizeF(cell)).adjusted(2.5, 2.5, -2.5, -2.5);
    // The glow first, then the frame over its edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 255, 150, 36));
    painter.drawRoundedRect(frame, 4, 4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(190, 255, 190, 225), 2));
    painter.drawRoundedRect(frame, 4, 4);
    return marker;
}
