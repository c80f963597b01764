// SPDX-License-Identifier: GPL-3.0-or-later
// The shape of a layered window from its surface: the pixels of at least
// the least alpha asked for, in runs on each line; and the shapes it is
// given with a compositor and without.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>
#include <optional>
#include <string>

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

// With a compositor a window shows whole and never changes its shape (a
// shape that grew before the window's next paint would show pixels it never
// painted); the mouse takes every pixel with some alpha. Without one, the
// shape cuts the window to its pixels more opaque than not. An effect takes
// no input either way.
TEST(LayeredShapes, ShowWholeWithACompositorAndTakeInputOnlyWhereTheWindowTakesIt)
{
    // One line: alpha 0, 1, 127, 128, 255.
    QImage surface(5, 1, QImage::Format_ARGB32_Premultiplied);
    const int alphas[] = {0, 1, 127, 128, 255};
    for (int x = 0; x < 5; ++x) {
        surface.setPixel(x, 0, qRgba(0, 0, 0, alphas[x]));
    }
    const QRegion some_alpha(1, 0, 4, 1);
    const QRegion opaque(3, 0, 2, 1);
    struct Case {
        bool compositing, takes_input;
        std::optional<QRegion> shown;
        QRegion input;
    };
    for (const auto& [compositing, takes_input, shown, input] : {
             Case{true, true, std::nullopt, some_alpha},
             Case{true, false, std::nullopt, QRegion()},
             Case{false, true, opaque, opaque},
             Case{false, false, opaque, QRegion()},
         }) {
        SCOPED_TRACE(std::string(compositing ? "compositing" : "not compositing") +
                     (takes_input ? ", takes input" : ", an effect"));
        const platform::LayeredShapes shapes = platform::ShapesOf(surface, compositing, takes_input);
        EXPECT_EQ(shapes.shown, shown);
        EXPECT_EQ(shapes.input, input);
    }
}
