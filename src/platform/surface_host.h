// SPDX-License-Identifier: GPL-3.0-or-later
// Where a layered surface is shown: a window of a fixed outer size that
// presents a premultiplied ARGB32 image with a window-wide constant alpha.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>

namespace platform {

class SurfaceHost {
public:
    virtual ~SurfaceHost() = default;
    virtual QSize OuterSize() const = 0;
    // Device pixels per window pixel: the surfaces presented have
    // OuterSize times that many pixels (each edge rounded to the nearest).
    virtual double PixelRatio() const { return 1.0; }
    // Shows `surface` (premultiplied ARGB32, OuterSize) scaled by alpha/255.
    virtual void Present(const QImage& surface, std::uint8_t constant_alpha) = 0;

    // Called when PixelRatio() has changed (the window went to a screen of
    // another density), by the window system's side; the one drawing the
    // window sets it.
    std::function<void()> pixel_ratio_changed;

protected:
    void PixelRatioChanged()
    {
        if (pixel_ratio_changed) pixel_ratio_changed();
    }
};

} // namespace platform
