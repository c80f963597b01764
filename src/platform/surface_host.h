// SPDX-License-Identifier: GPL-3.0-or-later
// Where a layered surface is shown: a window of a fixed outer size that
// presents a premultiplied ARGB32 image with a window-wide constant alpha.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <utility>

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

    // What the window system's side calls when PixelRatio() has changed
    // (the window went to a screen of another density); the one drawing the
    // window sets it.
    void SetPixelRatioChanged(std::function<void()> changed) { pixel_ratio_changed_ = std::move(changed); }
    void PixelRatioChanged() const
    {
        if (pixel_ratio_changed_) pixel_ratio_changed_();
    }
    // What the surface lets go of once its frames have come to rest: the
    // host calls AtRest when no frame has been presented for a while (the
    // desktop after a few seconds; a host that never calls it changes
    // nothing but the memory held).
    void SetAtRest(std::function<void()> at_rest) { at_rest_ = std::move(at_rest); }
    void AtRest() const
    {
        if (at_rest_) at_rest_();
    }

private:
    std::function<void()> pixel_ratio_changed_;
    std::function<void()> at_rest_;
};

} // namespace platform
