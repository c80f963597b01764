// SPDX-License-Identifier: GPL-3.0-or-later
// The shape of a layered window from its surface: the pixels of at least
// the least alpha asked for, in runs on each line.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include "platform/input_region.h"

TEST(OpaqueRegion, KeepsThePixelsOfAtLeastTheLeastAlpha)
{
    // One line: alpha 0, 1, 127, 128, 255, 0, 200.
    const int alphas[] = {0, 1, 127, 128, 255, 0, 200};
    QImage surface(7, 2, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    for (int x = 0; x < 7; ++x) {
        surface.setPixel(x, 1, qRgba(0, 0, 0, alphas[x]));
    }
    struct Case {
        int min_alpha;
        QRegion want;
    };
    for (const auto& [min_alpha, want] : {
             Case{1, QRegion(1, 1, 4, 1) + QRegion(6, 1, 1, 1)},   // every pixel not fully transparent
             Case{128, QRegion(3, 1, 2, 1) + QRegion(6, 1, 1, 1)}, // more opaque than not
         }) {
        EXPECT_EQ(platform::OpaqueRegion(surface, min_alpha), want) << "least alpha " << min_alpha;
    }
}
