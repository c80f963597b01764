// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/ramp.h"

#include <cfenv>
#include <cmath>

int RampUp(const TRenderMessage& msg, int max)
{
    // Each operation rounded to the 64-bit mantissa of long double on x86-64.
    volatile long double q = static_cast<long double>(max) / static_cast<long double>(msg.Count);
    volatile long double r = q * static_cast<long double>(msg.Step);
    return static_cast<int>(std::nearbyintl(r)); // the default mode: halves to even
}

int RampDown(const TRenderMessage& msg, int max)
{
    return max - RampUp(msg, max);
}

QRect CenterRect(const QRect& outer, const QRect& inner)
{
    const int outer_x = outer.x() + outer.width() / 2;
    const int outer_y = outer.y() + outer.height() / 2;
    const int inner_x = inner.x() + inner.width() / 2;
    const int inner_y = inner.y() + inner.height() / 2;
    return inner.translated(outer_x - inner_x, outer_y - inner_y);
}
