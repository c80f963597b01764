// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "imaging/layered_image.h"
#include "platform/assertion.h"

namespace {

// Keeps a copy of every presented frame.
class RecordingHost : public platform::SurfaceHost {
public:
    // One Present call: the pixels at that moment and the constant alpha passed along with them.
    struct Frame {
        QImage image;
        std::uint8_t alpha;
    };

    explicit RecordingHost(QSize size) : size_(size) { }
    QSize OuterSize() const override { return size_; }
    void Present(const QImage& surface, std::uint8_t constant_alpha) override
    {
        // copy() makes a deep copy, so the recording holds no reference to the surface's buffer.
        // Storing the QImage itself would share that buffer, which is the very thing SharingHost
        // does on purpose and this class has to avoid.
        frames.push_back({surface.copy(), constant_alpha});
    }

    std::vector<Frame> frames;

private:
    QSize size_;
};

// Records as RecordingHost does at a pixel ratio and, when Sharing, keeps
// the last frame as the desktop's window does: a shared image, not a copy.
class SharingHost : public RecordingHost {
public:
    SharingHost(QSize size, double ratio, bool sharing) : RecordingHost(size), ratio_(ratio), sharing_(sharing) { }
    double PixelRatio() const override { return ratio_; }
    void Present(const QImage& surface, std::uint8_t constant_alpha) override
    {
        // The deep copy is recorded first: frames.back().image is then the reference that shown is
        // compared with after later drawing.
        RecordingHost::Present(surface, constant_alpha);
        if (sharing_) {
            // Assigning a QImage adds a reference to its buffer, so a later write through the
            // surface has to go elsewhere or this frame would change with it. It also lets go of
            // the frame shown before.
            shown = surface;
            // The upper half of Qt's cacheKey numbers the pixel buffer and the lower half changes
            // when the image is modified. Shifting the lower half out makes a buffer written twice
            // count once.
            buffers.insert(surface.cacheKey() >> 32); // a copy would bring a new one
        }
    }

    QImage shown;
    // Buffer numbers seen so far; the size grows only when a frame arrives in a buffer that was
    // not presented before.
    std::set<qint64> buffers;

private:
    double ratio_;
    bool sharing_;
};

// Pixels as premultiplied 0xAARRGGBB.
QRgb At(const Bitmap32& bitmap, int x, int y)
{
    // After the cast, x counts pixels, not bytes. constScanLine leaves a shared image shared,
    // where scanLine on a non-const one would detach it. Nothing checks x and y here, so callers
    // stay within the bitmap.
    return reinterpret_cast<const QRgb*>(bitmap.constScanLine(y))[x];
}

std::unique_ptr<Bitmap32> Filled(int width, int height, QRgb argb)
{
    auto bitmap = NewBitmap32(width, height);
    // fill stores the value as it stands, so a translucent argb has to be premultiplied already.
    // 0x80402010 is: no channel exceeds the alpha 0x80.
    bitmap->fill(argb);
    return bitmap;
}

// Opaque, every pixel different: red x, green y, blue 7.
std::unique_ptr<Bitmap32> Coordinates(int width, int height)
{
    auto bitmap = NewBitmap32(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red and green hold eight bits each, so positions stay distinct up to 256 by 256; the
            // largest bitmap made here is 200 by 200.
            reinterpret_cast<QRgb*>(bitmap->scanLine(y))[x] = qRgba(x, y, 7, 255);
        }
    }
    return bitmap;
}

// QRect's right() and bottom() are the last column and row inside, hence <=, while Rect takes
// edges just outside: Rect(2, 1, 5, 4) covers x 2 to 4 and y 1 to 3. An empty rectangle contains
// no pixel, so cases write QRect() for "nothing".
bool Contains(const QRect& r, int x, int y)
{
    return !r.isEmpty() && x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
}

// Blue tells the layers apart: 0x30 in the ink, 0x00 in the paint and 7 in Coordinates, so one
// pixel shows whether it was left alone, painted or reset.
constexpr QRgb kInk = 0xFF102030u;   // opaque, drawn over the background first
constexpr QRgb kPaint = 0xFF00C000u; // opaque, what a case blends

// A 10x8 window whose Background is Coordinates and whose Surface is all ink.
struct InkedWindow {
    // Declared before image, which is given its address: members are built in this order and
    // destroyed in reverse, so the host outlives the image.
    RecordingHost host{QSize(10, 8)};
    TLayeredImage image{&host, false};
    InkedWindow()
    {
        // SetBackground also resets the Surface, so the ink has to be drawn after it.
        image.SetBackground(*Coordinates(10, 8));
        image.DrawBitmap(*Filled(10, 8, kInk), dmOver, 255);
        // SetBackground presented a frame of its own; dropping it leaves the frames of the call
        // under test alone to be counted.
        host.frames.clear();
    }
};

// x / 255 for 0 <= x <= 255 x 255 as the blend computes it: the nearest
// integer, except for 126 products just above a half, which round down
// (33023 / 255 = 129.502 gives 129).
int Div255(int x)
{
    // A product with 255 comes back unchanged: 255 x 255 = 65025, plus 254, plus 128 is 65407, and
    // shifted by 8 that gives 255. A constant alpha of 255 therefore leaves the source exactly as
    // it is.
    return (x + (x >> 8) + 128) >> 8;
}

// Expected pixel for s over d, both premultiplied. With s alpha 180 and red 30, d red 200 and
// alpha 128: sa is 90, the source red becomes 15, the destination adds Div255(200 x 165) = 129,
// and the result is 144.
QRgb SourceOver(QRgb s, QRgb d, int alpha)
{
    // The constant alpha is applied and rounded first; the destination's share is then taken from
    // this rounded value. Computing both in one division would round differently.
    const int sa = Div255(qAlpha(s) * alpha);
    const auto ch = [&](int sc, int dc) { return Div255(sc * alpha) + Div255(dc * (255 - sa)); };
    // No channel can pass 255 as long as the inputs are premultiplied: the source part is at most
    // sa and the destination part at most 255 - sa. qRgba would silently drop the excess bits
    // otherwise.
    return qRgba(ch(qRed(s), qRed(d)), ch(qGreen(s), qGreen(d)), ch(qBlue(s), qBlue(d)),
                 sa + Div255(qAlpha(d) * (255 - sa)));
}

} // namespace

TEST(TLayeredImage, CreateNeedsAWindow)
{
    try {
        // The exception has to leave the constructor itself; the next line is reached only if it
        // returned. An exception of another type is not caught below and fails the test too.
        TLayeredImage image(nullptr, true);
        ADD_FAILURE() << "created without a window";
    } catch (const EAssertion& e) {
        EXPECT_STREQ(e.what(), "TLayeredImage.Create : La fiche ne peut être nil");
        EXPECT_EQ(e.Unit(), "LayeredImage");
    }
}

TEST(TLayeredImage, StartsFullyTransparentAndPresentsOnlyOnCommit)
{
    for (bool commit : {false, true}) {
        RecordingHost host(QSize(7, 5));
        TLayeredImage image(&host, commit);
        EXPECT_EQ(image.Size(), QSize(7, 5));
        EXPECT_EQ(image.Opacity, 255);
        const TBlendFunction& blend = image.Blend();
        // Gathered as ints so that one failure prints all four fields as numbers.
        EXPECT_EQ(std::vector<int>({blend.BlendOp, blend.BlendFlags, blend.SourceConstantAlpha, blend.AlphaFormat}),
                  std::vector<int>({0, 0, 255, 1}));
        // The unique_ptr dies at the end of this statement, but the QImage copied from it keeps
        // the pixel data alive through its reference count.
        const QImage transparent = *NewBitmap32(7, 5);
        EXPECT_EQ(image.Surface(), transparent);
        EXPECT_EQ(image.Background(), transparent);
        // ASSERT rather than EXPECT, because frames[0] is read next and must exist.
        ASSERT_EQ(host.frames.size(), commit ? 1u : 0u);
        if (commit) {
            EXPECT_EQ(host.frames[0].image, transparent);
            EXPECT_EQ(host.frames[0].alpha, 255);
        }
    }
}

TEST(TLayeredImage, ClearRectResetsOnlyThePartInsideTheWindow)
{
    struct Case {
        QRect rect;
        // The part expected to show the Background again: rect clipped to the 10x8 window, or
        // empty.
        QRect reset;
        bool commit;
        const char* what;
    };
    // Edges may lie anywhere. (8, 6, 20, 20) is cut to (8, 6, 10, 8), four pixels; a reversed
    // rectangle is not turned round but resets nothing.
    const std::vector<Case> cases = {
        {Rect(2, 1, 5, 4), Rect(2, 1, 5, 4), false, "inside"},
        {Rect(-3, -2, 2, 3), Rect(0, 0, 2, 3), false, "over the top-left corner"},
        {Rect(8, 6, 20, 20), Rect(8, 6, 10, 8), true, "over the bottom-right corner"},
        {Rect(-100, -100, 100, 100), Rect(0, 0, 10, 8), false, "around the window"},
        {Rect(10, 0, 14, 8), QRect(), true, "beyond the right edge"},
        {Rect(-5, -5, 0, 0), QRect(), false, "above and left"},
        {Rect(6, 5, 2, 1), QRect(), false, "reversed"},
        {Rect(3, 3, 3, 7), QRect(), false, "no width"},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, since a reset would otherwise show through in the next
        // one.
        InkedWindow w;
        // Clipping has to happen on a copy: the caller's rectangle is compared with this after the
        // call.
        const QRect before = c.rect;
        w.image.ClearRect(c.rect, c.commit);
        EXPECT_EQ(c.rect, before);
        int wrong = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                // The Background pixel must come from the same position. Coordinates differs at
                // every pixel, so a reset shifted by even one column or row counts as wrong.
                const QRgb want = Contains(c.reset, x, y) ? qRgba(x, y, 7, 255) : kInk;
                wrong += At(w.image.Surface(), x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
        // A commit presents exactly one frame even if nothing was reset, as in "beyond the right
        // edge".
        ASSERT_EQ(w.host.frames.size(), c.commit ? 1u : 0u) << c.what;
        if (c.commit) {
            EXPECT_EQ(w.host.frames[0].image, w.image.Surface()) << c.what;
        }
    }
}

TEST(TLayeredImage, ABackgroundThatDoesNotCoverTheClearedRectLeavesItTransparent)
{
    InkedWindow w;
    w.image.SetBackground(*Coordinates(4, 4)); // smaller than the window: Clear blends nothing
    EXPECT_EQ(w.image.Surface(), *NewBitmap32(10, 8));
    // This rectangle does lie within the 4x4 Background, so its pixels are copied although the
    // earlier reset of the whole window copied none. It covers 1 and 2 on both axes; (3, 3) is
    // just past its edge and stays transparent.
    w.image.ClearRect(Rect(1, 1, 3, 3), false);
    EXPECT_EQ(At(w.image.Surface(), 2, 2), qRgba(2, 2, 7, 255));
    EXPECT_EQ(At(w.image.Surface(), 3, 3), 0u);
}

TEST(TLayeredImage, DrawResetsByModeThenBlendsWhatLiesInsideTheBitmap)
{
    const auto paint = Filled(6, 5, kPaint);
    const QRect all = Rect(0, 0, 10, 8);
    const QRect dst = Rect(2, 2, 6, 5);
    struct Case {
        const Bitmap32* bitmap;
        QRect src, dst;
        TDrawMode mode;
        int alpha;
        // Expected areas of the two stages. Where they overlap, painted wins, because the blend
        // follows the reset.
        QRect reset, painted;
        const char* what;
    };
    // The two rectangles are treated differently. A destination is clipped: (7, 6, 13, 11) paints
    // the six pixels left inside the window. A source must lie wholly within the 6x5 bitmap: with
    // (-1, 0, 3, 3) nothing is painted, not even the columns that exist, yet the reset still
    // happens.
    const std::vector<Case> cases = {
        {nullptr, Rect(0, 0, 4, 3), dst, dmClearRect, 255, dst, QRect(), "nil resets the destination"},
        {nullptr, Rect(0, 0, 4, 3), dst, dmClearAll, 255, all, QRect(), "nil resets all"},
        {nullptr, Rect(0, 0, 4, 3), dst, dmOver, 255, QRect(), QRect(), "nil over changes nothing"},
        {paint.get(), Rect(0, 0, 4, 3), dst, dmClearRect, 0, dst, QRect(), "alpha 0 still resets"},
        {paint.get(), Rect(0, 0, 4, 3), dst, dmClearAll, 0, all, QRect(), "alpha 0 still resets all"},
        {paint.get(), Rect(0, 0, 4, 3), dst, dmOver, 0, QRect(), QRect(), "alpha 0 over"},
        {paint.get(), Rect(0, 0, 4, 3), dst, dmClearRect, 255, dst, dst, "blend"},
        {paint.get(), Rect(0, 0, 6, 5), Rect(7, 6, 13, 11), dmOver, 255, QRect(), Rect(7, 6, 10, 8),
         "destination clipped to the window"},
        {paint.get(), Rect(-1, 0, 3, 3), dst, dmClearRect, 255, dst, QRect(), "source sticks out left"},
        {paint.get(), Rect(2, 2, 6, 6), dst, dmClearRect, 255, dst, QRect(), "source sticks out below"},
        {paint.get(), Rect(2, 2, 2, 4), dst, dmClearRect, 255, dst, QRect(), "empty source"},
        {paint.get(), Rect(4, 3, 0, 0), dst, dmClearRect, 255, dst, QRect(), "reversed source"},
        {paint.get(), Rect(0, 0, 4, 3), Rect(5, 5, 5, 8), dmClearRect, 255, QRect(), QRect(), "empty destination"},
        {paint.get(), Rect(0, 0, 4, 3), Rect(6, 5, 2, 2), dmClearRect, 255, QRect(), QRect(), "reversed destination"},
    };
    for (const Case& c : cases) {
        InkedWindow w;
        w.image.Draw(c.bitmap, c.src, c.dst, c.mode, static_cast<std::uint8_t>(c.alpha));
        int wrong = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                // Tested from the top layer down: paint, then the Background that a reset brought
                // back, then the untouched ink.
                const QRgb want = Contains(c.painted, x, y) ? kPaint
                                  : Contains(c.reset, x, y) ? qRgba(x, y, 7, 255)
                                                            : kInk;
                wrong += At(w.image.Surface(), x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
        // Draw has no commit argument; the frame waits for Update or a committing clear.
        EXPECT_TRUE(w.host.frames.empty()) << c.what << ": Draw presented";
    }
}

// The rounding we get: each source channel s, alpha included, becomes
// s' = Div255(s x alpha); each destination channel d becomes
// s' + Div255(d x (255 - alpha of s')).
TEST(TLayeredImage, DrawBlendsPremultipliedSourceOverWithDiv255Rounding)
{
    constexpr int W = 37; // odd, so vector paths and their tails both run
    auto source = NewBitmap32(W, 2);
    auto under = NewBitmap32(W, 2);
    unsigned seed = 12345;
    // A fixed seed repeats the same pixels in each run. The result is taken from the high half of
    // the seed because the low bits of such a generator follow short cycles; unsigned overflow
    // simply wraps.
    const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(below));
    };
    const auto random_pixel = [&] {
        // The alpha is drawn first and bounds the channels, which keeps the pixel premultiplied.
        const int a = next(256);
        return qRgba(next(a + 1), next(a + 1), next(a + 1), a);
    };
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < W; ++x) {
            // The first three columns have alphas 255, 254 and 253, to meet full coverage and its
            // nearest neighbours. Column 0 is black over opaque white, so any destination left
            // over at constant alpha 255 would show.
            reinterpret_cast<QRgb*>(source->scanLine(y))[x] = x < 3 ? qRgba(x * 80, 0, 0, 255 - x) : random_pixel();
            reinterpret_cast<QRgb*>(under->scanLine(y))[x] = x == 0 ? 0xFFFFFFFFu : random_pixel();
        }
    }
    // Stretched too: a uniform source, so only the blend decides the result.
    const auto uniform = Filled(5, 1, qRgba(30, 150, 90, 180));

    RecordingHost host(QSize(W, 2));
    TLayeredImage image(&host, false);
    image.SetBackground(*under);
    int wrong = 0;
    for (int alpha = 0; alpha < 256; ++alpha) {
        // dmClearAll brings the under bitmap back before each blend; with dmOver the results of
        // earlier alphas would pile up.
        image.DrawBitmap(*source, dmClearAll, static_cast<std::uint8_t>(alpha));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < W; ++x) {
                const QRgb want = SourceOver(At(*source, x, y), At(*under, x, y), alpha);
                // The right side runs only on a mismatch, so wrong counts all of them while just
                // the first five, shared with the stretched check below, are printed.
                if (At(image.Surface(), x, y) != want && ++wrong <= 5) {
                    ADD_FAILURE() << "alpha " << alpha << " at " << x << "," << y << ": " << std::hex
                                  << At(image.Surface(), x, y) << ", want " << want;
                }
            }
        }
        // 5x1 into 37x2 makes Draw scale. All source pixels are equal, so whichever one is sampled
        // the expected value starts from pixel (0, 0).
        image.Draw(uniform.get(), Rect(0, 0, 5, 1), Rect(0, 0, W, 2), dmClearAll, static_cast<std::uint8_t>(alpha));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < W; ++x) {
                const QRgb want = SourceOver(At(*uniform, 0, 0), At(*under, x, y), alpha);
                if (At(image.Surface(), x, y) != want && ++wrong <= 5) {
                    ADD_FAILURE() << "stretched, alpha " << alpha << " at " << x << "," << y;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Each destination pixel takes the source pixel under its centre; on an
// exact tie (the centre on a source pixel edge) the one before it.
TEST(TLayeredImage, DrawStretchesByNearestPixel)
{
    struct Case {
        QSize source;
        QRect src, dst;
    };
    const std::vector<Case> cases = {
        {QSize(200, 200), Rect(0, 0, 200, 200), Rect(5, 5, 35, 35)},   // 200x200 into 30x30
        {QSize(200, 200), Rect(50, 20, 150, 120), Rect(0, 0, 30, 30)}, // a part of it
        {QSize(3, 2), Rect(0, 0, 3, 2), Rect(1, 1, 8, 6)},             // enlarged
        {QSize(200, 200), Rect(10, 0, 200, 190), Rect(30, 2, 37, 39)},
    };
    for (const Case& c : cases) {
        const auto source = Coordinates(c.source.width(), c.source.height());
        RecordingHost host(QSize(40, 40));
        TLayeredImage image(&host, false);
        // The Surface starts transparent and the source is opaque, so each pixel arrives unchanged
        // and its red and green still name the column and row it came from.
        image.Draw(source.get(), c.src, c.dst, dmOver, 255);
        // The sampled source coordinate along one axis for destination index i.
        const auto sample_ok = [](int got, int i, int src_from, int src_len, int dst_len) {
            // The centre of destination pixel i falls at (2i + 1) x src_len / (2 x dst_len), kept
            // as a fraction of integers so that ties are found exactly. For 200 into 30, i = 0
            // gives 200 / 60, source pixel 3; i = 1 gives 600 / 60, exactly 10, a tie, where 9 is
            // accepted as well.
            const long num = long(2 * i + 1) * src_len, den = 2L * dst_len;
            const int want = src_from + int(num / den);
            return got == want || (num % den == 0 && got == want - 1);
        };
        int wrong = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QRgb got = At(image.Surface(), x, y);
                if (!Contains(c.dst, x, y)) {
                    // Outside the destination the Surface must still be transparent; a stretch
                    // that spills over an edge is caught here.
                    wrong += got != 0;
                    continue;
                }
                const bool ok = qAlpha(got) == 255 && qBlue(got) == 7 &&
                                sample_ok(qRed(got), x - c.dst.left(), c.src.left(), c.src.width(), c.dst.width()) &&
                                sample_ok(qGreen(got), y - c.dst.top(), c.src.top(), c.src.height(), c.dst.height());
                if (!ok && ++wrong <= 5) {
                    ADD_FAILURE() << "destination " << x << "," << y << " took " << qRed(got) << "," << qGreen(got);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.source.width() << "x" << c.source.height() << " into " << c.dst.width() << "x"
                            << c.dst.height();
    }
}

// Update presents with the blend's constant alpha, which takes Opacity only
// at the end of a Draw that blends a bitmap (Clear and ClearRect make one).
TEST(TLayeredImage, OpacityReachesTheScreenThroughTheNextBlend)
{
    const auto dot = Filled(2, 2, kPaint);
    struct Case {
        const char* what;
        std::function<void(TLayeredImage&)> act;
        // Constant alpha expected with the last frame presented.
        int presented;
    };
    const std::vector<Case> cases = {
        {"write, Update",
         [](TLayeredImage& i) {
             i.Opacity = 0;
             // Opacity is only stored by the write; no blend has picked it up, so the starting 255
             // is presented.
             i.Update();
         },
         255},
        {"write, Clear, Update",
         [](TLayeredImage& i) {
             i.Opacity = 0;
             i.Clear(false);
             i.Update();
         },
         0},
        {"Clear, write, Update",
         [](TLayeredImage& i) {
             i.Opacity = 40;
             i.Clear(false);
             i.Clear(false);
             i.Opacity = 128;
             // 128 was written after the last clear and is still waiting, so the 40 taken before
             // is presented.
             i.Update();
         },
         40},
        {"Clear(true) presents the value written before",
         [](TLayeredImage& i) {
             i.Opacity = 90;
             // The clear takes the new value before its own commit presents the frame.
             i.Clear(true);
         },
         90},
        {"ClearRect of nothing still takes it",
         [](TLayeredImage& i) {
             i.Opacity = 60;
             // The rectangle lies outside the 4x4 window, so no pixel changes, yet the value is
             // taken.
             i.ClearRect(Rect(50, 50, 60, 60), true);
         },
         60},
        {"Draw of nil over takes nothing",
         [](TLayeredImage& i) {
             i.Opacity = 0;
             // Without a bitmap and without a reset there is no blend at all, so 0 is not picked
             // up.
             i.Draw(nullptr, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), dmOver, 200);
             i.Update();
         },
         255},
        {"Draw of nil that resets takes it through the reset",
         [](TLayeredImage& i) {
             i.Opacity = 0;
             // Here the reset blends the Background, and that inner blend is what takes the 0,
             // even though there is no bitmap to follow.
             i.Draw(nullptr, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), dmClearRect, 200);
             i.Update();
         },
         0},
        {"Draw at alpha 0 takes it",
         [&dot](TLayeredImage& i) {
             i.Opacity = 30;
             i.DrawBitmap(*dot, dmOver, 0);
             i.Update();
         },
         30},
        {"Draw of a source outside the bitmap takes it",
         [&dot](TLayeredImage& i) {
             i.Opacity = 20;
             // The source reaches past the 2x2 bitmap, so nothing is painted; Opacity is taken all
             // the same.
             i.Draw(dot.get(), Rect(1, 1, 3, 3), Rect(0, 0, 2, 2), dmOver, 255);
             i.Update();
         },
         20},
        {"Draw's own alpha is not presented",
         [&dot](TLayeredImage& i) {
             // 77 weighs the dot against the Surface and goes no further; the presented alpha is
             // still Opacity's 255.
             i.DrawBitmap(*dot, dmOver, 77);
             i.Update();
         },
         255},
        {"SetBackground presents it",
         [&dot](TLayeredImage& i) {
             i.Opacity = 10;
             i.SetBackground(*dot);
         },
         10},
    };
    for (const Case& c : cases) {
        RecordingHost host(QSize(4, 4));
        TLayeredImage image(&host, false);
        c.act(image);
        // back() on an empty vector is undefined, so the case must stop here if nothing was
        // presented.
        ASSERT_FALSE(host.frames.empty()) << c.what;
        EXPECT_EQ(host.frames.back().alpha, c.presented) << c.what;
        EXPECT_EQ(image.Blend().SourceConstantAlpha, host.frames.back().alpha) << c.what;
    }
}

TEST(TLayeredImage, PushSavesTheBackgroundAndPopRestoresIt)
{
    RecordingHost host(QSize(6, 4));
    TLayeredImage image(&host, false);
    const auto a = Coordinates(6, 4);
    const auto b = Filled(2, 2, 0xFFFF0000u);
    const auto c = Filled(3, 2, 0xFF0000FFu);
    QImage a_with_b = a->copy();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            a_with_b.setPixel(x, y, 0xFFFF0000u);
        }
    }

    image.SetBackground(*a);
    // SetBackground presents by itself, although the image was created without a commit.
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(host.frames.back().image, *a);
    image.DrawBitmap(*b, dmOver, 255);
    EXPECT_EQ(image.Surface(), a_with_b);

    // Push saves the current Background and puts the Surface's present picture in its place; the
    // Surface itself does not change.
    image.Push();
    EXPECT_EQ(image.Background(), a_with_b) << "the Surface of that moment";
    EXPECT_EQ(image.Surface(), a_with_b);
    image.Draw(c.get(), Rect(0, 0, 3, 2), Rect(3, 2, 6, 4), dmOver, 255);
    EXPECT_EQ(At(image.Surface(), 4, 3), 0xFF0000FFu);
    // C was drawn after the Push and is not part of the new Background, so the clear removes it
    // and keeps B.
    image.Clear(true);
    EXPECT_EQ(host.frames.back().image, a_with_b) << "A with B";

    image.Push(); // a second level, then back down
    image.Pop();
    EXPECT_EQ(image.Background(), a_with_b);
    // Counted after the committing clear, so that the Pop below can be shown to add no frame.
    const std::size_t presented = host.frames.size();
    image.Pop();
    EXPECT_EQ(image.Background(), *a);
    EXPECT_EQ(image.Surface(), a_with_b) << "Pop leaves the Surface";
    EXPECT_EQ(host.frames.size(), presented) << "Push and Pop do not present";
    // Pop changed only the Background; it takes a clear to bring the restored picture to the
    // Surface.
    image.Clear(true);
    EXPECT_EQ(host.frames.back().image, *a) << "A alone";
}

// The window keeps the bitmap it gave: its pixels are held once, and a write
// into the bitmap afterwards (or into the Background's) leaves the other
// as it was.
TEST(TLayeredImage, SetBackgroundSharesThePixelsUntilEitherIsWritten)
{
    RecordingHost host(QSize(6, 4));
    TLayeredImage image(&host, false);
    auto kept = Coordinates(6, 4);
    // A deep copy, as the reference must not follow the write into kept below.
    const QImage original = kept->copy();
    image.SetBackground(*kept);
    // Equal addresses prove the sharing, which comparing pixels could not. constBits is used
    // because bits() may detach the image and so break what is being checked.
    EXPECT_EQ(image.Background().constBits(), kept->constBits()) << "no copy made";

    // The Background holds a second reference to the buffer, so this write first moves kept to a
    // buffer of its own.
    kept->setPixel(1, 1, 0xFFFF0000u);
    EXPECT_EQ(image.Background(), original) << "the window's write reached the Background";
    image.Clear(true);
    EXPECT_EQ(host.frames.back().image, original);

    // Pushed and drawn over, the saved Background is still the first bitmap.
    image.Push();
    image.DrawBitmap(*Filled(2, 2, kPaint), dmOver, 255);
    image.Pop();
    EXPECT_EQ(image.Background(), original);
}

TEST(TLayeredImage, PopOnAnEmptyStackAssertsAndChangesNothing)
{
    RecordingHost host(QSize(6, 4));
    TLayeredImage image(&host, false);
    image.SetBackground(*Coordinates(6, 4));
    // One matched Push and Pop first: the stack is empty through use, not merely new. The paint
    // drawn between them makes Surface and Background differ, so a mix-up of the two would be
    // noticed.
    image.Push();
    image.DrawBitmap(*Filled(2, 2, kPaint), dmOver, 255);
    image.Pop();
    const QImage background = image.Background().copy();
    const QImage surface = image.Surface().copy();
    // The second attempt shows that the first failure left the stack still usable and still empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            image.Pop();
            ADD_FAILURE() << "popped an empty stack";
        } catch (const EAssertion& e) {
            EXPECT_STREQ(e.what(), "TLayeredImage.Pop : Pas d'image dans le stack.");
            EXPECT_EQ(e.Unit(), "LayeredImage");
        }
        EXPECT_EQ(image.Background(), background);
        EXPECT_EQ(image.Surface(), surface);
    }
}

// Nothing to see here without a leak checker: the imaging tests are run under
// valgrind or ASan to show that saved backgrounds go with the surface.
TEST(TLayeredImage, DestroyFreesTheSavedBackgrounds)
{
    RecordingHost host(QSize(64, 64));
    auto image = std::make_unique<TLayeredImage>(&host, true);
    for (int i = 0; i < 4; ++i) {
        image->DrawBitmap(*Filled(8 * i + 1, 8, kPaint), dmOver, 255);
        // Each level saves a Background, and the Surface has grown by a wider bar each time: 1, 9,
        // 17, then 25 pixels.
        image->Push();
    }
    image->Pop();
    // Destroyed with three backgrounds still saved, since only one of the four was popped.
    image.reset();
    // The one frame is from the constructor's commit; Push, Pop, DrawBitmap and destruction add
    // none.
    EXPECT_EQ(host.frames.size(), 1u);
}

TEST(TLayeredImage, AWindowHoldingTheFrameItShowsSeesEveryFrameAsIfCopied)
{
    const auto paint = Filled(3, 2, kPaint);
    const auto glass = Filled(4, 4, 0x80402010u);
    // New buffers: the spare one at the first write after the first frame,
    // and a copy when the Surface is drawn onto itself after a reset (its
    // pixels are read as they are written).
    struct Step {
        const char* what;
        std::function<void(TLayeredImage&)> run;
        // How many buffers the host should meet for the first time in this step; zero means that
        // those already seen were reused.
        std::size_t new_buffers = 0;
    };
    // The steps run in order on the same two images and each builds on the state before it, so
    // moving or inserting one can change the counts that follow.
    const std::vector<Step> steps = {
        {"a background", [](TLayeredImage& i) { i.SetBackground(*Coordinates(10, 8)); }, 1},
        {"over", [&](TLayeredImage& i) { i.Draw(paint.get(), Rect(0, 0, 3, 2), Rect(1, 1, 4, 3), dmOver, 255); }},
        {"elsewhere, translucent",
         [&](TLayeredImage& i) { i.Draw(glass.get(), Rect(0, 0, 4, 4), Rect(5, 2, 9, 6), dmOver, 128); }},
        {"nothing", [](TLayeredImage&) {}},
        {"a cleared rectangle", [](TLayeredImage& i) { i.ClearRect(Rect(2, 2, 6, 5), false); }},
        {"pushed, then over",
         [&](TLayeredImage& i) {
             i.Push();
             i.Draw(paint.get(), Rect(0, 0, 3, 2), Rect(6, 5, 9, 7), dmClearRect, 200);
         }},
        {"itself over itself",
         [](TLayeredImage& i) { i.Draw(&i.Surface(), Rect(0, 0, 4, 4), Rect(4, 3, 8, 7), dmOver, 200); }},
        {"itself, reset first",
         [](TLayeredImage& i) { i.Draw(&i.Surface(), Rect(1, 0, 5, 3), Rect(0, 4, 4, 7), dmClearRect, 255); }, 1},
        {"popped, cleared",
         [](TLayeredImage& i) {
             i.Pop();
             i.ClearRect(Rect(0, 0, 5, 4), false);
         }},
        {"all reset",
         [&](TLayeredImage& i) { i.Draw(glass.get(), Rect(0, 0, 4, 4), Rect(3, 1, 7, 5), dmClearAll, 255); }},
        {"stretched", [&](TLayeredImage& i) { i.Draw(paint.get(), Rect(0, 0, 3, 2), Rect(0, 3, 7, 8), dmOver, 255); }},
        // At rest the spare goes: the next frame needs a new one, brought up
        // to date whole, unless that frame overwrites everything.
        {"at rest, then over",
         [&](TLayeredImage& i) {
             i.Form()->AtRest();
             i.Draw(paint.get(), Rect(0, 0, 3, 2), Rect(5, 5, 8, 7), dmOver, 255);
         },
         1},
        {"at rest twice, then all reset",
         [&](TLayeredImage& i) {
             i.Form()->AtRest();
             // The repeated call must change nothing: the step still costs a single new buffer.
             i.Form()->AtRest();
             i.Draw(glass.get(), Rect(0, 0, 4, 4), Rect(1, 2, 5, 6), dmClearAll, 200);
         },
         1},
        {"at rest before it was shown",
         [&](TLayeredImage& i) {
             i.Draw(paint.get(), Rect(0, 0, 3, 2), Rect(2, 0, 5, 2), dmOver, 255);
             // This comes between a write and the Update that shows it. The step must cost no new
             // buffer; the cost of one falls on the next step instead.
             i.Form()->AtRest();
             i.Draw(paint.get(), Rect(0, 0, 3, 2), Rect(0, 6, 3, 8), dmOver, 128);
         }},
        {"after that, over",
         [&](TLayeredImage& i) { i.Draw(paint.get(), Rect(0, 0, 3, 2), Rect(7, 0, 10, 2), dmOver, 255); }, 1},
        {"faded",
         [](TLayeredImage& i) {
             i.Opacity = 90;
             i.ClearRect(Rect(8, 0, 10, 2), false);
         }},
    };
    for (double ratio : {1.0, 1.5}) {
        SCOPED_TRACE(ratio);
        // The control: it keeps only deep copies, so its image never finds its buffer held by the
        // window.
        SharingHost copying(QSize(10, 8), ratio, false);
        SharingHost sharing(QSize(10, 8), ratio, true);
        TLayeredImage alone(&copying, true);
        // Both images commit when created, so one buffer is already counted before the first step.
        TLayeredImage held(&sharing, true);
        for (const auto& [what, step, new_buffers] : steps) {
            const std::size_t buffers = sharing.buffers.size();
            step(alone);
            step(held);
            EXPECT_EQ(held.Surface(), alone.Surface()) << what;
            // Checked before Update, while the new drawing is done but not shown: had the step
            // written into the held buffer, shown would differ from its deep copy.
            EXPECT_EQ(sharing.shown, sharing.frames.back().image) << what << ": the frame shown stays as presented";
            alone.Update();
            held.Update();
            EXPECT_EQ(sharing.frames.back().image, copying.frames.back().image) << what;
            EXPECT_EQ(sharing.buffers.size(), buffers + new_buffers) << what << ": two buffers in turn, no copies";
        }
        EXPECT_EQ(sharing.frames.size(), copying.frames.size());
    }
}

namespace {

// A window whose screen changes density as the test says.
class MovingHost : public RecordingHost {
public:
    MovingHost(QSize size, double ratio) : RecordingHost(size), ratio_(ratio) { }
    double PixelRatio() const override { return ratio_; }
    void MoveToScreenOf(double ratio)
    {
        // The ratio is stored before the notification, which carries no value: whoever reacts has
        // to ask PixelRatio() and must get the new one.
        ratio_ = ratio;
        PixelRatioChanged();
    }

private:
    double ratio_;
};

} // namespace

// Each density change, at any point of a window's drawing (backgrounds
// saved, parts reset, the surface drawn onto itself), leaves the same
// Surface, Background and saved backgrounds as an image made at the new
// density from the start, and presents it at once.
TEST(TLayeredImage, AChangeOfDensityRedrawsAsIfDrawnThereFromTheStart)
{
    const auto paint = Filled(3, 2, kPaint);
    const auto glass = Filled(4, 4, 0x80402010u);
    const auto background = Coordinates(10, 8);
    const std::vector<std::function<void(TLayeredImage&)>> steps = {
        [&](TLayeredImage& i) { i.SetBackground(*background); },
        [&](TLayeredImage& i) { i.Draw(paint.get(), Rect(0, 0, 3, 2), Rect(1, 1, 7, 3), dmOver, 255); },
        [](TLayeredImage& i) { i.Push(); },
        [&](TLayeredImage& i) { i.Draw(glass.get(), Rect(0, 0, 4, 4), Rect(5, 2, 9, 6), dmClearRect, 128); },
        [](TLayeredImage& i) { i.ClearRect(Rect(2, 2, 6, 5), false); },
        [](TLayeredImage& i) { i.Draw(&i.Surface(), Rect(0, 0, 5, 4), Rect(4, 3, 9, 7), dmOver, 200); },
        [](TLayeredImage& i) { i.Push(); },
        [&](TLayeredImage& i) { i.DrawBitmap(*glass, dmClearAll, 90); },
        [](TLayeredImage& i) { i.Pop(); },
        [&](TLayeredImage& i) { i.Draw(paint.get(), Rect(0, 0, 3, 2), Rect(0, 0, 10, 8), dmClearRect, 255); },
    };
    for (const auto& [from, to] : {std::pair{1.0, 2.0}, {2.0, 1.0}, {1.0, 1.5}}) {
        // The move is tried before each of the ten steps and once after the last, so at runs from
        // 0 to 10.
        for (std::size_t at = 0; at <= steps.size(); ++at) {
            SCOPED_TRACE(testing::Message() << from << " to " << to << " after step " << at);
            MovingHost moving(QSize(10, 8), from), there(QSize(10, 8), to);
            TLayeredImage image(&moving, true), made_there(&there, true);
            const auto move = [&] {
                moving.MoveToScreenOf(to);
                // Both images have gone through the same steps at this point, so the other Surface
                // is what the frame must equal, size included.
                EXPECT_EQ(moving.frames.back().image, made_there.Surface()); // shown at once
            };
            for (std::size_t i = 0; i < steps.size(); ++i) {
                if (i == at) move();
                steps[i](image);
                steps[i](made_there);
            }
            // The loop above ends before i can equal steps.size(), so the move after the last step
            // is made here.
            if (at == steps.size()) move();
            EXPECT_EQ(image.PixelRatio(), to);
            EXPECT_EQ(image.Surface(), made_there.Surface());
            EXPECT_EQ(image.Background(), made_there.Background());
            EXPECT_EQ(image.StackDepth(), made_there.StackDepth());
            // Two pushes and one pop in the steps leave a saved Background on the stack. Popping
            // it is what brings it into view for the comparison.
            if (image.StackDepth() > 0) {
                image.Pop();
                made_there.Pop();
                EXPECT_EQ(image.Background(), made_there.Background());
            }
        }
    }
}

// A window that redraws its parts over and over (a palette lighting its
// buttons one by one, round after round) is remembered by as many steps as
// it has parts: a reset forgets what it covers, a draw at its own size
// included.
TEST(TLayeredImage, WhatItRemembersStaysAsShortAsWhatItShows)
{
    const auto paint = Filled(3, 2, kPaint);
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        MovingHost host(QSize(10, 8), ratio);
        TLayeredImage image(&host, true);
        // 200 rounds of three parts make 1200 calls, so a memory that grew with each one would
        // pass the bound of 7 early.
        for (int round = 0; round < 200; ++round) {
            for (int part = 0; part < 3; ++part) {
                // QRect takes a width and height here, not edges as Rect does: the parts start at
                // x 0, 3 and 6 and touch without overlapping, so resetting one cannot cover
                // another.
                const QRect at(part * 3, 2, 3, 2);
                image.ClearRect(at, false);
                image.Draw(paint.get(), Rect(0, 0, 3, 2), at, dmOver, 255);
            }
        }
        EXPECT_LE(image.RememberedSteps(), 1u + 2 * 3); // the clear it began with, a reset and a draw a part
    }
}
