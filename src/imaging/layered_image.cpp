// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/layered_image.h"

#include <QPainter>
#include <QRectF>
#include <cstring>
#include <functional>

#include "imaging/blend.h"
#include "platform/assertion.h"

namespace {

constexpr const char* kUnit = "LayeredImage";

QRectF ToRectF(const QRect& r)
{
    return QRectF(r.left(), r.top(), double(r.right()) - r.left() + 1, double(r.bottom()) - r.top() + 1);
}

// Premultiplied source-over at constant alpha: each source channel becomes
// s' = s x alpha / 255 and each destination channel s' + d x (255 - s'a) / 255,
// both rounded to nearest; nearest source pixel when the sizes differ.
void BlendOver(Bitmap32& target, const Bitmap32& source, const QRect& src, const QRect& dst, std::uint8_t alpha)
{
    if (alpha == 0 || dst.isEmpty() || !RectInside(src, source.rect())) {
        return;
    }
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The rectangles are in the target's own pixels, whatever its ratio.
    const qreal ratio = target.devicePixelRatio();
    const QRectF to = ToRectF(dst);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The raster engine keeps opacity as round(o x 256) and blends with
    // (that x 255) >> 8. a / 255 would come back one short for many alphas
    // (1 as 0, 127 as 126); this value comes back as exactly alpha.
    painter.setOpacity(((alpha * 256 + 254) / 255) / 256.0);
    painter.drawImage(ratio == 1 ? to : QRectF(to.topLeft() / ratio, to.size() / ratio), source, ToRectF(src));
}

// Draw's reset and blend as one pass over each row when the source is drawn
// at its own size: the blend reads the Background where the reset would have
// put it, so the Surface is written once and the pixels are BlendOver's.
// False, with nothing done, for any other draw: scaled, of another pixel
// format, of the Surface onto itself, blending nothing, or a reset to a
// Background that does not cover it. Writing hears of the rectangle
// written, and whether its old pixels are read, before any pixel is.
bool ResetAndBlend(Bitmap32& surface, const Bitmap32& background, const Bitmap32& source, const QRect& src,
                   const QRect& dst, TDrawMode mode, std::uint8_t alpha,
                   const std::function<void(const QRect&, bool)>& writing)
{
    const QRect target = IntersectRect(dst, surface.rect());
    if (alpha == 0 || target.isEmpty() || src.size() != dst.size() || !RectInside(src, source.rect()) ||
        source.format() != Bitmap32Format || source.constBits() == surface.constBits()) {
        return false;
    }
    const bool reset = mode == dmClearAll || mode == dmClearRect;
    if (reset && !RectInside(mode == dmClearAll ? surface.rect() : target, background.rect())) {
        return false;
    }
    const int width = surface.width();
    const int left = target.left();
    const int count = target.width();
    const int dx = src.left() - dst.left();
    const int dy = src.top() - dst.top();
    writing(mode == dmClearAll ? surface.rect() : target, reset);
    auto pixels = [](const Bitmap32& bitmap, int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(bitmap.constScanLine(y)) + x;
    };
    uchar* const bits = surface.bits(); // detached once, before any row is written
    const auto stride = static_cast<std::size_t>(surface.bytesPerLine());
    const int first = mode == dmClearAll ? 0 : target.top();
    const int last = mode == dmClearAll ? surface.height() - 1 : target.bottom();
    for (int y = first; y <= last; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + stride * std::size_t(y));
        const std::uint32_t* under = reset ? pixels(background, 0, y) : row;
        if (y < target.top() || y > target.bottom()) {
            std::memcpy(row, under, std::size_t(width) * 4);
            continue;
        }
        if (mode == dmClearAll) {
            std::memcpy(row, under, std::size_t(left) * 4);
            std::memcpy(row + left + count, under + left + count, std::size_t(width - left - count) * 4);
        }
        blend::OverRow(row + left, under + left, pixels(source, left + dx, y + dy), std::size_t(count), alpha);
    }
    return true;
}

// Rect in window pixels as device pixels at ratio: each edge at the nearest
// device pixel, so that neighbouring rectangles stay neighbours.
QRect ToDevice(const QRect& rect, double ratio)
{
    if (ratio == 1.0 || rect.isEmpty()) {
        return rect;
    }
    const auto edge = [ratio](int at) { return qRound(at * ratio); };
    return QRect(QPoint(edge(rect.left()), edge(rect.top())),
                 QPoint(edge(rect.right() + 1) - 1, edge(rect.bottom() + 1) - 1));
}

std::unique_ptr<Bitmap32> CopyOf(const Bitmap32& bitmap)
{
    if (bitmap.format() == Bitmap32Format) {
        return std::make_unique<Bitmap32>(bitmap.copy());
    }
    return std::make_unique<Bitmap32>(bitmap.convertToFormat(Bitmap32Format));
}

} // namespace

TLayeredImage::TLayeredImage(platform::SurfaceHost* Form, bool Commit) : form_(Form)
{
    if (form_ == nullptr) {
        Assert("TLayeredImage.Create : La fiche ne peut être nil", kUnit);
    }
    size_ = form_->OuterSize();
    ratio_ = form_->PixelRatio();
    const QSize pixels = DevicePixelSize(size_, ratio_);
    background_ = NewBitmap32(pixels.width(), pixels.height());
    surface_ = NewBitmap32(pixels.width(), pixels.height());
    background_->setDevicePixelRatio(ratio_);
    surface_->setDevicePixelRatio(ratio_);
    form_->SetAtRest([this] { ReleaseSpare(); });
    Clear(Commit);
}

TLayeredImage::~TLayeredImage()
{
    form_->SetAtRest({});
}

void TLayeredImage::ClearRect(const QRect& Rect, bool Commit)
{
    const QRect r = IntersectRect(ToDevice(Rect, ratio_), surface_->rect());
    // Zeroing r and blending the Background's r over it at full alpha leaves
    // exactly the Background's pixels, so copy them. A Background that does
    // not cover r blends nothing and leaves the zeros.
    const bool covered = RectInside(r, background_->rect());
    Writing(r, true);
    const std::size_t bytes = r.isEmpty() ? 0 : std::size_t(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uchar* row = surface_->scanLine(y) + std::size_t(r.left()) * 4;
        if (covered) {
            std::memcpy(row, background_->constScanLine(y) + std::size_t(r.left()) * 4, bytes);
        } else {
            std::memset(row, 0, bytes);
        }
    }
    blend_.SourceConstantAlpha = Opacity; // as every Draw of a bitmap ends
    if (Commit) {
        Update();
    }
}

void TLayeredImage::Clear(bool Commit)
{
    ClearRect(Rect(0, 0, size_.width(), size_.height()), Commit);
}

void TLayeredImage::Draw(const Bitmap32* Bitmap, const QRect& SrcRect, const QRect& DstRect, TDrawMode Mode,
                         std::uint8_t Alpha)
{
    const QRect src = Bitmap != nullptr ? ToDevice(SrcRect, Bitmap->devicePixelRatio()) : SrcRect;
    const QRect dst = ToDevice(DstRect, ratio_);
    const auto writing = [this](const QRect& written, bool overwrites) { Writing(written, overwrites); };
    if (Bitmap != nullptr && ResetAndBlend(*surface_, *background_, *Bitmap, src, dst, Mode, Alpha, writing)) {
        blend_.SourceConstantAlpha = Opacity;
        return;
    }
    if (Mode == dmClearAll) {
        Clear(false);
    } else if (Mode == dmClearRect) {
        ClearRect(DstRect, false);
    }
    if (Bitmap == nullptr) {
        return; // the reset stays; Opacity is not taken
    }
    // A shared copy, so that drawing the Surface onto itself reads the pixels
    // from before the draw (the painter detaches the Surface).
    const Bitmap32 source = *Bitmap;
    // The painter may round a scaled edge either way: one pixel more.
    Writing(IntersectRect(dst.adjusted(-1, -1, 1, 1), surface_->rect()), false);
    BlendOver(*surface_, source, src, dst, Alpha);
    blend_.SourceConstantAlpha = Opacity;
}

void TLayeredImage::DrawBitmap(const Bitmap32& Bitmap, TDrawMode Mode, std::uint8_t Alpha)
{
    const QRect whole = BitmapRect(Bitmap);
    Draw(&Bitmap, whole, whole, Mode, Alpha);
}

void TLayeredImage::Update()
{
    form_->Present(*surface_, blend_.SourceConstantAlpha);
    shown_ = true;
}

void TLayeredImage::ReleaseSpare()
{
    spare_ = Bitmap32();
}

void TLayeredImage::Writing(const QRect& Rect, bool Overwrites)
{
    if (Rect.isEmpty()) {
        return;
    }
    if (shown_) {
        shown_ = false;
        // Held elsewhere, the pixels would be copied whole at the first
        // write: they stay as they are, shown, and the spare buffer becomes
        // the Surface.
        if (!surface_->isDetached()) {
            if (spare_.isNull()) {
                spare_ = Bitmap32(surface_->size(), Bitmap32Format);
                spare_.setDevicePixelRatio(ratio_);
                spare_lag_ = surface_->rect();
            }
            surface_->swap(spare_);
            if (!spare_lag_.isEmpty() && !(Overwrites && Rect.contains(spare_lag_))) {
                const std::size_t at = std::size_t(spare_lag_.left()) * 4;
                const std::size_t bytes = std::size_t(spare_lag_.width()) * 4;
                for (int y = spare_lag_.top(); y <= spare_lag_.bottom(); ++y) {
                    std::memcpy(surface_->scanLine(y) + at, spare_.constScanLine(y) + at, bytes);
                }
            }
            spare_lag_ = QRect();
        }
    }
    spare_lag_ |= Rect;
}

void TLayeredImage::Push()
{
    stack_.push_back(std::move(background_));
    background_ = CopyOf(*surface_);
}

void TLayeredImage::Pop()
{
    if (stack_.empty()) {
        Assert("TLayeredImage.Pop : Pas d'image dans le stack.", kUnit);
    }
    background_ = std::move(stack_.back());
    stack_.pop_back();
}

void TLayeredImage::SetBackground(const Bitmap32& Bitmap)
{
    // Shared rather than copied: nothing draws into a Background, and the
    // window usually keeps the bitmap, whose pixels would then be held twice.
    // Whoever writes into either later gets a copy of their own then.
    background_ = Bitmap.format() == Bitmap32Format ? std::make_unique<Bitmap32>(Bitmap) : CopyOf(Bitmap);
    if (Bitmap.devicePixelRatio() != ratio_) {
        // Drawn for another ratio: resampled once to the surface's pixels.
        const QSize pixels = DevicePixelSize(BitmapRect(Bitmap).size(), ratio_);
        *background_ = background_->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(Bitmap32Format);
    }
    background_->setDevicePixelRatio(ratio_);
    Clear(true);
}
