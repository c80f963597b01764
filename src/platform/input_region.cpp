// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/input_region.h"

#include <vector>

namespace platform {

// Each row is cut into the longest possible runs. With alphas 0, 200, 255, 0 and min_alpha 128,
// start is 1 and x stops at 3, giving one run of width 2.
QRegion OpaqueRegion(const QImage& surface, int min_alpha)
{
    std::vector<QRect> runs;
    for (int y = 0; y < surface.height(); ++y) {
        // Reading the line as QRgb needs a surface of 32 bits a pixel.
        const auto* line = reinterpret_cast<const QRgb*>(surface.constScanLine(y));
        int x = 0;
        const int width = surface.width();
        while (x < width) {
            while (x < width && qAlpha(line[x]) < min_alpha) ++x;
            const int start = x;
            while (x < width && qAlpha(line[x]) >= min_alpha) ++x;
            if (x > start) {
                runs.emplace_back(start, y, x - start, 1);
            }
        }
    }
    QRegion region;
    // setRects takes the rectangles as they are, so they must be sorted by row, then by x, without
    // overlap; the scan yields that order.
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

LayeredShapes ShapesOf(const QImage& surface, bool compositing, bool takes_input)
{
    const QRegion pixels = OpaqueRegion(surface, compositing ? 1 : 128);
    LayeredShapes shapes;
    if (!compositing) {
        shapes.shown = pixels;
    }
    if (takes_input) {
        shapes.input = pixels;
    }
    return shapes;
}

} // namespace platform
