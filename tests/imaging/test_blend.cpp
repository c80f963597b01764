// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QPainter>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/blend.h"
#include "imaging/layered_image.h"

namespace {

using blend::Kernel;

const Kernel kKernels[] = {Kernel::Scalar, Kernel::Sse2, Kernel::Avx2, Kernel::Avx512};
const std::uint8_t kAlphas[] = {0, 1, 127, 128, 254, 255};

const char* Name(Kernel kernel)
{
    const char* const names[] = {"scalar", "SSE2", "AVX2", "AVX-512"};
    return names[static_cast<int>(kernel)];
}

// Restores the kernel chosen at start-up.
class ForcedKernel {
public:
    explicit ForcedKernel(Kernel kernel) : before_(blend::ForceKernel(kernel)) { }
    ~ForcedKernel() { blend::ForceKernel(before_); }

private:
    Kernel before_;
};

struct Random {
    unsigned seed;
    int Below(int n)
    {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    }
    // Premultiplied: no channel above the alpha.
    QRgb Pixel()
    {
        const int a = Below(256);
        return qRgba(Below(a + 1), Below(a + 1), Below(a + 1), a);
    }
};

// Runs of transparent, opaque, valid and invalid (channel above alpha)
// pixels of lengths around the vector widths, so that whole vectors take
// each shortcut and mixed ones do not.
std::vector<std::uint32_t> Mixed(std::size_t count, unsigned seed)
{
    Random random{seed};
    std::vector<std::uint32_t> pixels;
    while (pixels.size() < count) {
        const int kind = random.Below(5);
        const int run = 1 + random.Below(19);
        for (int i = 0; i < run && pixels.size() < count; ++i) {
            switch (kind) {
            case 0: pixels.push_back(0); break;
            case 1: pixels.push_back(qRgba(random.Below(256), random.Below(256), random.Below(256), 255)); break;
            case 2:
            case 3: pixels.push_back(random.Pixel()); break;
            default: pixels.push_back(std::uint32_t(random.Below(65536)) << 16 | std::uint32_t(random.Below(65536)));
            }
        }
    }
    return pixels;
}

std::unique_ptr<Bitmap32> RandomBitmap(int width, int height, unsigned seed)
{
    Random random{seed};
    auto bitmap = NewBitmap32(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A transparent band and an opaque one, for the shortcuts.
            const int band = (x + y) % 24;
            reinterpret_cast<QRgb*>(bitmap->scanLine(y))[x] = band < 9    ? 0
                                                              : band < 18 ? random.Pixel()
                                                                          : (random.Pixel() | 0xFF000000u);
        }
    }
    return bitmap;
}

// What the raster painter makes of premultiplied source-over at a constant
// alpha, with the opacity TLayeredImage gives it.
void PainterOver(Bitmap32& target, const Bitmap32& source, const QRect& src, const QRect& dst, std::uint8_t alpha)
{
    if (alpha == 0) {
        return;
    }
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(((alpha * 256 + 254) / 255) / 256.0);
    painter.drawImage(QRectF(dst), source, QRectF(src));
}

int Differences(const Bitmap32& a, const Bitmap32& b)
{
    int wrong = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            wrong += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return wrong;
}

class NoScreen : public platform::SurfaceHost {
public:
    explicit NoScreen(QSize size) : size_(size) { }
    QSize OuterSize() const override { return size_; }
    void Present(const QImage&, std::uint8_t) override { }

private:
    QSize size_;
};

} // namespace

// Every pixel of every kind at the alphas that matter, rows of every length
// up to a few vectors and starting anywhere, in place or not.
TEST(BlendKernels, GiveTheScalarKernelsPixels)
{
    const std::vector<std::uint32_t> over = Mixed(4000, 1), under = Mixed(4000, 2);
    for (const Kernel kernel : kKernels) {
        if (!blend::Supports(kernel)) {
            continue;
        }
        const ForcedKernel forced(kernel);
        for (const std::uint8_t alpha : kAlphas) {
            int wrong = 0;
            std::size_t start = 0;
            for (std::size_t count = 0; count <= 40; ++count) {
                for (std::size_t offset = 0; offset < 3; ++offset, start = (start + 37 * count + 1) % 3900) {
                    std::vector<std::uint32_t> out(count + 3, 0xDEADBEEFu);
                    std::vector<std::uint32_t> in_place(under.begin() + long(start),
                                                        under.begin() + long(start + count));
                    blend::OverRow(out.data() + offset, &under[start], &over[start], count, alpha);
                    blend::OverRow(in_place.data(), in_place.data(), &over[start], count, alpha);
                    for (std::size_t i = 0; i < count + 3; ++i) {
                        const bool inside = i >= offset && i < offset + count;
                        const std::uint32_t want =
                            inside ? blend::OverPixel(under[start + i - offset], over[start + i - offset], alpha)
                                   : 0xDEADBEEFu;
                        wrong += out[i] != want;
                        wrong += inside && in_place[i - offset] != want;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << Name(kernel) << ", alpha " << int(alpha);
        }
    }
}

// Every kernel (the scalar one's blocks of sixteen too) at every alpha over
// every product its two multiplies can meet, against OverPixel: each channel
// value of the source (the constant alpha's multiplier, or the exact form
// for the alphas without one), and each channel value underneath next to
// each source alpha (the per-pixel 255 - alpha side).
TEST(BlendKernels, GiveOverPixelsPixelsForEveryProduct)
{
    std::vector<std::uint32_t> over, under;
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            over.push_back(qRgba(c, 255 - c, c ^ 0x5a, a));
            under.push_back(qRgba(255 - c, c, c ^ 0xa5, c));
        }
    }
    std::vector<std::uint32_t> want(over.size()), got(over.size());
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (std::size_t i = 0; i < over.size(); ++i) {
            want[i] = blend::OverPixel(under[i], over[i], std::uint8_t(alpha));
        }
        for (const Kernel kernel : kKernels) {
            if (!blend::Supports(kernel)) {
                continue;
            }
            const ForcedKernel forced(kernel);
            blend::OverRow(got.data(), under.data(), over.data(), over.size(), std::uint8_t(alpha));
            int wrong = 0;
            for (std::size_t i = 0; i < over.size(); ++i) {
                wrong += got[i] != want[i];
            }
            EXPECT_EQ(wrong, 0) << Name(kernel) << ", alpha " << alpha;
        }
    }
}

// The painter's arithmetic at every alpha: every channel times every alpha
// on both sides of the blend (an opaque grey ramp over anything, then
// every source alpha over an opaque grey ramp), and random pixels.
TEST(BlendKernels, ScalarKernelIsThePainters)
{
    auto over = NewBitmap32(256, 258);
    auto under = NewBitmap32(256, 258);
    Random random{7};
    for (int y = 0; y < 258; ++y) {
        for (int x = 0; x < 256; ++x) {
            QRgb& o = reinterpret_cast<QRgb*>(over->scanLine(y))[x];
            QRgb& u = reinterpret_cast<QRgb*>(under->scanLine(y))[x];
            if (y == 256) {
                o = qRgba(x, x, x, 255);
                u = random.Pixel();
            } else if (y == 257) {
                o = random.Pixel();
                u = random.Pixel();
            } else {
                o = qRgba(0, 0, 0, y);
                u = qRgba(x, 255 - x, x, 255);
            }
        }
    }
    for (int alpha = 0; alpha < 256; ++alpha) {
        Bitmap32 painted = under->copy();
        PainterOver(painted, *over, over->rect(), over->rect(), std::uint8_t(alpha));
        int wrong = 0;
        for (int y = 0; y < 258; ++y) {
            for (int x = 0; x < 256; ++x) {
                wrong += painted.pixel(x, y) != blend::OverPixel(under->pixel(x, y), over->pixel(x, y), alpha);
            }
        }
        EXPECT_EQ(wrong, 0) << "alpha " << alpha;
    }
}

// Draw at the source's own size takes the one-pass reset and blend; its
// pixels are those of a reset and then the painter's blend, by every kernel.
TEST(BlendKernels, DrawGivesTheResetThenThePaintersBlend)
{
    constexpr int W = 45, H = 13; // odd, not a whole number of vectors
    const auto background = RandomBitmap(W, H, 3);
    const auto picture = RandomBitmap(40, 12, 4);
    const auto ink = RandomBitmap(W, H, 5);
    struct Case {
        QRect src, dst;
        const char* what;
    };
    const Case cases[] = {
        {Rect(0, 0, 40, 12), Rect(0, 0, 40, 12), "whole picture at the corner"},
        {Rect(3, 1, 34, 10), Rect(5, 2, 36, 11), "odd offsets and width"},
        {Rect(1, 1, 40, 12), Rect(7, 3, 46, 14), "clipped right and below"},
        {Rect(0, 0, 33, 9), Rect(-5, -2, 28, 7), "clipped left and above"},
        {Rect(0, 0, 40, 12), Rect(-20, 0, 20, 12), "half outside"},
        {Rect(2, 5, 3, 6), Rect(44, 12, 45, 13), "one pixel at the last corner"},
    };
    for (const Kernel kernel : kKernels) {
        if (!blend::Supports(kernel)) {
            continue;
        }
        const ForcedKernel forced(kernel);
        for (const Case& c : cases) {
            for (const TDrawMode mode : {dmOver, dmClearAll, dmClearRect}) {
                for (const std::uint8_t alpha : kAlphas) {
                    NoScreen host(QSize(W, H));
                    TLayeredImage image(&host, false);
                    image.SetBackground(*background);
                    image.Draw(ink.get(), ink->rect(), ink->rect(), dmOver, 255);
                    Bitmap32 want = image.Surface().copy();
                    const QRect reset = mode == dmClearAll    ? want.rect()
                                        : mode == dmClearRect ? IntersectRect(c.dst, want.rect())
                                                              : QRect();
                    for (int y = reset.top(); y <= reset.bottom(); ++y) {
                        std::memcpy(want.scanLine(y) + reset.left() * 4,
                                    background->constScanLine(y) + reset.left() * 4, std::size_t(reset.width()) * 4);
                    }
                    PainterOver(want, *picture, c.src, c.dst, alpha);
                    image.Draw(picture.get(), c.src, c.dst, mode, alpha);
                    EXPECT_EQ(Differences(image.Surface(), want), 0)
                        << Name(kernel) << ", " << c.what << ", mode " << int(mode) << ", alpha " << int(alpha);
                }
            }
        }
    }
}
