// SPDX-License-Identifier: GPL-3.0-or-later
// Rectangles are Left, Top, Right, Bottom in window pixels with Right and
// Bottom exclusive. QRect's right() and bottom() are inclusive, so build them
// with Rect() and read the exclusive edges with RectRight() and RectBottom().
#pragma once

#include <QPoint>
#include <QRect>
#include <climits>

// Built from its corners so that a reversed rectangle keeps its coordinates
// and stays empty. Right or Bottom at INT_MIN has no inclusive corner; such a
// rectangle is empty anyway.
inline QRect Rect(int Left, int Top, int Right, int Bottom)
{
    if (Right == INT_MIN || Bottom == INT_MIN) {
        return QRect();
    }
    return QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1));
}

inline int RectRight(const QRect& r)
{
    return r.right() + 1;
}
inline int RectBottom(const QRect& r)
{
    return r.bottom() + 1;
}

// The common part of a and b, or the empty (0, 0, 0, 0). QRect's own
// intersection normalises reversed rectangles, which must stay empty here.
inline QRect IntersectRect(const QRect& a, const QRect& b)
{
    if (a.isEmpty() || b.isEmpty()) {
        return QRect();
    }
    const int left = a.left() > b.left() ? a.left() : b.left();
    const int top = a.top() > b.top() ? a.top() : b.top();
    const int right = a.right() < b.right() ? a.right() : b.right();
    const int bottom = a.bottom() < b.bottom() ? a.bottom() : b.bottom();
    if (left > right || top > bottom) {
        return QRect();
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether r is non-empty and lies wholly inside bounds.
inline bool RectInside(const QRect& r, const QRect& bounds)
{
    return !r.isEmpty() && !bounds.isEmpty() && r.left() >= bounds.left() && r.top() >= bounds.top() &&
           r.right() <= bounds.right() && r.bottom() <= bounds.bottom();
}
