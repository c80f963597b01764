// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/layered_image.h"

#include <QPainter>
#include <QRectF>
#include <algorithm>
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

// Where Draw and the resets tell the image of the device rectangle they are
// about to write, and whether its old pixels are read (see Writing).
using Writer = std::function<void(const QRect&, bool)>;

// Resets the device rectangle r of surface to background. Zeroing r and
// blending the Background's r over it at full alpha leaves exactly the
// Background's pixels, so they are copied; a Background that does not
// cover r blends nothing and leaves the zeros.
void ResetPixels(Bitmap32& surface, const Bitmap32& background, const QRect& rect, const Writer& writing)
{
    const QRect r = IntersectRect(rect, surface.rect());
    const bool covered = RectInside(r, background.rect());
    writing(r, true);
    const std::size_t bytes = r.isEmpty() ? 0 : std::size_t(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uchar* row = surface.scanLine(y) + std::size_t(r.left()) * 4;
        if (covered) {
            std::memcpy(row, background.constScanLine(y) + std::size_t(r.left()) * 4, bytes);
        } else {
            std::memset(row, 0, bytes);
        }
    }
}

// Draw's pixels on surface, whose devicePixelRatio is the image's.
void DrawPixels(Bitmap32& surface, const Bitmap32& background, const Bitmap32* bitmap, const QRect& src_rect,
                const QRect& dst_rect, TDrawMode mode, std::uint8_t alpha, const Writer& writing)
{
    const double ratio = surface.devicePixelRatio();
    const QRect src = bitmap != nullptr ? ToDevice(src_rect, bitmap->devicePixelRatio()) : src_rect;
    const QRect dst = ToDevice(dst_rect, ratio);
    if (bitmap != nullptr && ResetAndBlend(surface, background, *bitmap, src, dst, mode, alpha, writing)) {
        return;
    }
    if (mode == dmClearAll) {
        ResetPixels(surface, background, surface.rect(), writing);
    } else if (mode == dmClearRect) {
        ResetPixels(surface, background, dst, writing);
    }
    if (bitmap == nullptr) {
        return;
    }
    // A shared copy, so that drawing the Surface onto itself reads the pixels
    // from before the draw (the painter detaches the Surface).
    const Bitmap32 source = *bitmap;
    // The painter may round a scaled edge either way: one pixel more.
    writing(IntersectRect(dst.adjusted(-1, -1, 1, 1), surface.rect()), false);
    BlendOver(surface, source, src, dst, alpha);
}

// The Background SetBackground makes of bitmap at ratio.
Bitmap32 BackgroundOf(const Bitmap32& bitmap, double ratio)
{
    // Shared rather than copied: nothing draws into a Background, and the
    // window usually keeps the bitmap, whose pixels would then be held twice.
    // Whoever writes into either later gets a copy of their own then.
    Bitmap32 background = bitmap.format() == Bitmap32Format ? bitmap : *CopyOf(bitmap);
    if (bitmap.devicePixelRatio() != ratio) {
        // Drawn for another ratio: resampled once to the surface's pixels.
        const QSize pixels = DevicePixelSize(BitmapRect(bitmap).size(), ratio);
        background =
            background.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(Bitmap32Format);
    }
    background.setDevicePixelRatio(ratio);
    return background;
}

// The images alive, whose Surfaces a Draw may be given.
std::vector<const TLayeredImage*>& LiveImages()
{
    static std::vector<const TLayeredImage*> images;
    return images;
}

} // namespace

struct TLayeredImage::Step {
    bool clear = false; // a ClearRect of dst; otherwise a Draw
    Bitmap32 bitmap;    // shared; null for none
    PictureRef drawn;   // an image's Surface, drawn in place of bitmap
    QRect src;          // window pixels
    QRect dst;          // window pixels
    TDrawMode mode = dmOver;
    std::uint8_t alpha = 255;
    PictureRef background; // the Background then
};

struct TLayeredImage::Picture {
    QSize size;              // window pixels
    Bitmap32 from;           // a Background that SetBackground made of it,
    std::vector<Step> steps; // or these on a transparent surface
};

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
    surface_picture_ = std::make_unique<Picture>(Picture{size_, {}, {}});
    background_picture_ = std::make_shared<Picture>(Picture{size_, {}, {}});
    LiveImages().push_back(this);
    // The form may go before the image, or after it: it then calls nothing.
    form_->SetPixelRatioChanged([alive = std::weak_ptr<TLayeredImage*>(alive_)] {
        if (const auto image = alive.lock()) (*image)->FollowPixelRatio();
    });
    form_->SetAtRest([alive = std::weak_ptr<TLayeredImage*>(alive_)] {
        if (const auto image = alive.lock()) (*image)->ReleaseSpare();
    });
    Clear(Commit);
}

TLayeredImage::~TLayeredImage()
{
    auto& live = LiveImages();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void TLayeredImage::Record(Step step, bool resets)
{
    const QRect window(QPoint(0, 0), size_);
    std::vector<Step>& steps = surface_picture_->steps;
    if (resets) {
        // What the reset covers is drawn again from its Background: the
        // steps wholly under it are left out, so the list stays as short
        // as what the surface shows.
        const QRect reset = step.mode == dmClearAll ? window : IntersectRect(step.dst, window);
        // A draw of a picture at its own size writes its rectangle; one
        // scaled may write a pixel more around it.
        const auto covered = [&](const Step& earlier) {
            const bool scaled = !earlier.clear && earlier.src.size() != earlier.dst.size();
            const QRect reach = earlier.clear                ? earlier.dst
                                : earlier.mode == dmClearAll ? window
                                : scaled                     ? earlier.dst.adjusted(-1, -1, 1, 1)
                                                             : earlier.dst;
            return reset.contains(IntersectRect(reach, window)) || IntersectRect(reach, window).isEmpty();
        };
        steps.erase(std::remove_if(steps.begin(), steps.end(), covered), steps.end());
    }
    step.background = background_picture_;
    steps.push_back(std::move(step));
}

void TLayeredImage::ClearRect(const QRect& Rect, bool Commit)
{
    Step step;
    step.clear = true;
    step.dst = Rect;
    Record(std::move(step), true);
    ResetPixels(*surface_, *background_, ToDevice(Rect, ratio_),
                [this](const QRect& written, bool overwrites) { Writing(written, overwrites); });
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
    if (Bitmap == nullptr && Mode == dmOver) {
        return;
    }
    Step step;
    step.src = SrcRect;
    step.dst = DstRect;
    step.mode = Mode;
    step.alpha = Alpha;
    if (Bitmap != nullptr) {
        const auto& live = LiveImages();
        const auto image =
            std::find_if(live.begin(), live.end(), [&](const TLayeredImage* i) { return Bitmap == i->surface_.get(); });
        if (image != live.end()) {
            step.drawn = std::make_shared<Picture>(*(*image)->surface_picture_);
        } else {
            step.bitmap = *Bitmap;
        }
    }
    Record(std::move(step), Mode != dmOver);
    // A resource drawn for another ratio is drawn as loaded for this one.
    const Bitmap32* source = Bitmap != nullptr ? &BitmapAtRatio(*Bitmap, ratio_) : nullptr;
    DrawPixels(*surface_, *background_, source, SrcRect, DstRect, Mode, Alpha,
               [this](const QRect& written, bool overwrites) { Writing(written, overwrites); });
    blend_.SourceConstantAlpha = Opacity; // a reset alone takes it too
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

Bitmap32 TLayeredImage::Make(const Picture& picture, std::vector<std::pair<const Picture*, Bitmap32>>& made) const
{
    for (const auto& [done, bitmap] : made) {
        if (done == &picture) return bitmap;
    }
    Bitmap32 out;
    if (!picture.from.isNull()) {
        out = BackgroundOf(BitmapAtRatio(picture.from, ratio_), ratio_);
    } else {
        const QSize pixels = DevicePixelSize(picture.size, ratio_);
        out = std::move(*NewBitmap32(pixels.width(), pixels.height()));
        out.setDevicePixelRatio(ratio_);
        const Writer unseen = [](const QRect&, bool) {};
        for (const Step& step : picture.steps) {
            const Bitmap32 background = Make(*step.background, made);
            if (step.clear) {
                ResetPixels(out, background, ToDevice(step.dst, ratio_), unseen);
                continue;
            }
            const Bitmap32 drawn = step.drawn ? Make(*step.drawn, made) : Bitmap32();
            const Bitmap32* source = step.drawn             ? &drawn
                                     : step.bitmap.isNull() ? nullptr
                                                            : &BitmapAtRatio(step.bitmap, ratio_);
            DrawPixels(out, background, source, step.src, step.dst, step.mode, step.alpha, unseen);
        }
    }
    made.emplace_back(&picture, out);
    return out;
}

std::size_t TLayeredImage::RememberedSteps() const
{
    return surface_picture_->steps.size();
}

void TLayeredImage::FollowPixelRatio()
{
    const double ratio = form_->PixelRatio();
    if (ratio == ratio_) {
        return;
    }
    ratio_ = ratio;
    std::vector<std::pair<const Picture*, Bitmap32>> made;
    *background_ = Make(*background_picture_, made);
    for (std::size_t i = 0; i < stack_.size(); ++i) {
        *stack_[i] = Make(*stack_pictures_[i], made);
    }
    *surface_ = Make(*surface_picture_, made);
    made.clear(); // the Surface's pixels are its own again
    spare_ = Bitmap32();
    spare_lag_ = QRect();
    shown_ = false;
    Update();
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
    stack_pictures_.push_back(std::move(background_picture_));
    background_picture_ = std::make_shared<Picture>(*surface_picture_);
}

void TLayeredImage::Pop()
{
    if (stack_.empty()) {
        Assert("TLayeredImage.Pop : Pas d'image dans le stack.", kUnit);
    }
    background_ = std::move(stack_.back());
    stack_.pop_back();
    background_picture_ = std::move(stack_pictures_.back());
    stack_pictures_.pop_back();
}

void TLayeredImage::SetBackground(const Bitmap32& Bitmap)
{
    background_picture_ = std::make_shared<Picture>(Picture{size_, Bitmap, {}});
    *background_ = BackgroundOf(BitmapAtRatio(Bitmap, ratio_), ratio_);
    Clear(true);
}
