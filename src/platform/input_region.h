// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of a surface that take the mouse: alpha above 0. Built from
// runs on each scan line (Qt's own alpha mask keeps only alpha >= 128).
#pragma once

#include <QImage>
#include <QRegion>

namespace platform {

// The pixels of at least `min_alpha` (1: every pixel not fully transparent).
QRegion OpaqueRegion(const QImage& surface, int min_alpha = 1);

// Whether the pixel at (x, y) is not fully transparent.
inline bool HitsPixel(const QImage& surface, int x, int y)
{
    if (x < 0 || y < 0 || x >= surface.width() || y >= surface.height()) {
        return false;
    }
    return qAlpha(reinterpret_cast<const QRgb*>(surface.constScanLine(y))[x]) > 0;
}

} // namespace platform
