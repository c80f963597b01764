// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of a surface that take the mouse: alpha above 0. Built from
// runs on each scan line (Qt's own alpha mask keeps only alpha >= 128).
#pragma once

#include <QImage>
#include <QRegion>
#include <optional>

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

// The two shapes an X window of a layered surface is given: where it shows
// and where it takes the mouse.
struct LayeredShapes {
    // None: the whole window. A compositor blends every pixel with what
    // lies below, so the window shows whole and never changes its shape: a
    // shape that grew before the window's next paint would show, for a
    // frame or more, pixels the window never painted (black, or older
    // frames). Without one the X server shows a pixel of the shape as it
    // is, so a faint shadow would show as a black band: the shape keeps the
    // pixels more opaque than not.
    std::optional<QRegion> shown;
    // The pixels shown that take the mouse (none for a window that takes
    // no input): with a compositor every pixel not fully transparent.
    QRegion input;
};

LayeredShapes ShapesOf(const QImage& surface, bool compositing, bool takes_input);

} // namespace platform
