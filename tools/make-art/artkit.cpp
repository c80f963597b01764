// SPDX-License-Identifier: GPL-3.0-or-later
#include "artkit.h"

#include <QFile>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

namespace {

// path() multiplies by pixelSize / 512, so text at 64 pixels shrinks the outlines by 0.125.
// Loading large and without hinting keeps one set of outlines usable at any text size.
constexpr qreal kOutlineSize = 512; // size the outlines are read at

// Read by canvas() only when an image is made, so a later setScale() leaves existing images as
// they are.
int drawScale = 1;

Fonts& fontStore()
{
    // Built on the first call and shared: loadFonts() fills it, fonts() hands it out read-only.
    // Until loadFonts() succeeds, some typefaces may be unloaded.
    static Fonts store;
    return store;
}

// One pass of a 1-D Gaussian along rows (horizontal) or columns.
void blurPass(std::vector<float>& data, int w, int h, const std::vector<float>& kernel, bool horizontal)
{
    const int radius = int(kernel.size()) / 2;
    // The result goes to a second buffer because each pixel needs its neighbours' values from
    // before this pass.
    std::vector<float> out(data.size(), 0.f);
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                const int j = i + k;
                // Samples past the edge are dropped without reweighting the rest, so the outside
                // counts as transparent and an opaque image fades towards its borders.
                if (j < 0 || j >= length) continue;
                const int x = horizontal ? j : line;
                const int y = horizontal ? line : j;
                const float* src = &data[(size_t(y) * w + x) * 4];
                const float wk = kernel[size_t(k + radius)];
                for (int c = 0; c < 4; ++c) acc[c] += src[c] * wk;
            }
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            float* dst = &out[(size_t(y) * w + x) * 4];
            for (int c = 0; c < 4; ++c) dst[c] = acc[c];
        }
    }
    data.swap(out);
}

} // namespace

void setScale(int scale)
{
    drawScale = scale;
}

int scale()
{
    return drawScale;
}

// Takes base pixels: at scale 2, canvas(100, 50) holds 200 x 100 pixels, yet a painter on it still
// works in 100 x 50 coordinates.
QImage canvas(int width, int height)
{
    QImage image(width * drawScale, height * drawScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(drawScale);
    // A new QImage has undefined contents, so it must be filled before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

bool Typeface::load(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    raw_.loadFromData(f.readAll(), kOutlineSize, QFont::PreferNoHinting);
    return raw_.isValid();
}

// The baseline lies at y = 0 and the text starts at x = 0. Tracking is in output pixels and is
// added after every glyph, unscaled.
QPainterPath Typeface::path(const QString& text, qreal pixelSize, qreal tracking) const
{
    QPainterPath out;
    const QList<quint32> glyphs = raw_.glyphIndexesForString(text);
    const QList<QPointF> advances =
        raw_.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
    const qreal scale = pixelSize / kOutlineSize;
    qreal pen = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        QTransform t;
        // Qt applies the last call first: a point is scaled, then moved, so pen stays in output
        // pixels.
        t.translate(pen, 0);
        t.scale(scale, scale);
        out.addPath(t.map(raw_.pathForGlyph(glyphs[i])));
        pen += advances.value(i).x() * scale + tracking;
    }
    // With the default odd-even rule, places where glyphs or contours overlap would turn into
    // holes.
    out.setFillRule(Qt::WindingFill);
    return out;
}

// Stops at the first font that fails, leaving those already read in the store. The error pointer
// must not be null, as a failure writes through it.
bool loadFonts(const QString& dir, QString* error)
{
    Fonts& f = fontStore();
    const QString regular = dir + QStringLiteral("/DejaVuSans.ttf");
    if (!f.regular.load(regular)) {
        *error = QStringLiteral("cannot read the font %1").arg(regular);
        return false;
    }
    const QString bold = dir + QStringLiteral("/DejaVuSans-Bold.ttf");
    const QString condensed = dir + QStringLiteral("/DejaVuSansCondensed-Bold.ttf");
    if (!f.bold.load(bold)) {
        *error = QStringLiteral("cannot read the font %1").arg(bold);
        return false;
    }
    if (!f.condensedBold.load(condensed)) {
        *error = QStringLiteral("cannot read the font %1").arg(condensed);
        return false;
    }
    return true;
}

const Fonts& fonts()
{
    return fontStore();
}

// Centres the drawn outline, not its baseline or advance: a box with its middle at (6, -5), sent
// to (50, 50), moves by (44, 55).
QPainterPath centredOn(const QPainterPath& path, QPointF centre)
{
    const QRectF box = path.boundingRect();
    return path.translated(centre - box.center());
}

QPainterPath leftMiddle(const QPainterPath& path, qreal x, qreal y)
{
    const QRectF box = path.boundingRect();
    return path.translated(x - box.left(), y - box.center().y());
}

// Sigma is in the image's own pixels, not base pixels. A blurred result is a new image with a
// device pixel ratio of 1, so the caller must set the ratio again, as glow() does.
QImage blurred(const QImage& image, qreal sigma)
{
    // Premultiplied colours let transparent pixels add no colour of their own, which would
    // otherwise stain the soft edges.
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    if (sigma <= 0) return src;
    // Three sigmas hold nearly all of the curve: sigma 1.5 gives radius 5 and 11 weights.
    const int radius = int(std::ceil(sigma * 3));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        const float v = float(std::exp(-(k * k) / (2 * sigma * sigma)));
        kernel[size_t(k + radius)] = v;
        sum += v;
    }
    // Weights that add up to 1 keep a flat area at its own strength.
    for (float& v : kernel) v /= sum;

    std::vector<float> data(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            float* d = &data[(size_t(y) * w + x) * 4];
            d[0] = float(qRed(line[x]));
            d[1] = float(qGreen(line[x]));
            d[2] = float(qBlue(line[x]));
            d[3] = float(qAlpha(line[x]));
        }
    }
    // A Gaussian splits into a row pass and a column pass, so radius 5 costs 22 samples a pixel
    // instead of 121.
    blurPass(data, w, h, kernel, true);
    blurPass(data, w, h, kernel, false);

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float* d = &data[(size_t(y) * w + x) * 4];
            const int a = std::clamp(int(std::lround(d[3])), 0, 255);
            // A premultiplied colour may not exceed its alpha, so each channel is capped at a, not
            // 255.
            auto ch = [a](float v) { return std::clamp(int(std::lround(v)), 0, a); };
            line[x] = qRgba(ch(d[0]), ch(d[1]), ch(d[2]), a);
        }
    }
    return out;
}

void glow(QPainter& p, QSize size, const QPainterPath& shape, const QColor& colour, qreal sigma, qreal strokeWidth,
          qreal opacity)
{
    // The layer covers the device pixel for pixel; size is in base pixels
    // or, for the base set, the device's own size.
    QPaintDevice* device = p.device();
    const QSize pixels = device->devType() == QInternal::Image ? static_cast<QImage*>(device)->size() : size;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(p.device()->devicePixelRatio());
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the layer is read and replaced below.
        QPainter q(&layer);
        prepare(q);
        // The shape takes the caller's transform here, so the finished layer is later drawn with
        // none; otherwise it would apply twice.
        q.setTransform(p.transform());
        q.fillPath(shape, colour);
        if (strokeWidth > 0) q.strokePath(shape, QPen(colour, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    // Kept because blurred() loses it. It also turns sigma into device pixels: 3 at ratio 2
    // becomes 6, the same softness at every scale.
    const qreal ratio = layer.devicePixelRatio();
    layer = blurred(layer, sigma * ratio);
    layer.setDevicePixelRatio(ratio);
    p.save();
    p.resetTransform();
    // Multiplies with the opacity already set: 0.5 on the painter and 0.4 here give 0.2.
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(0, 0, layer);
    p.restore();
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// t runs from 0 (a) to 1 (b) and is not clamped; 100 and 200 at 0.25 give 125.
QColor mixed(const QColor& a, const QColor& b, qreal t)
{
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

void dome(QPainter& p, QPointF c, qreal r, const QColor& light, const QColor& base, const QColor& edge, qreal gloss)
{
    p.save();
    p.setPen(Qt::NoPen);

    // Body: lit from below through the glass, darkening to the rim.
    QRadialGradient body(c + QPointF(0, r * 0.45), r * 1.25, c + QPointF(0, r * 0.55));
    body.setColorAt(0.0, light);
    body.setColorAt(0.45, base);
    body.setColorAt(0.85, edge);
    body.setColorAt(1.0, edge.darker(140));
    p.setBrush(body);
    p.drawEllipse(c, r, r);

    // Thin dark rim so the dome stands out on any backdrop.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 150), qMax<qreal>(0.8, r * 0.07)));
    // Inset by half the pen, so the rim's outer edge meets the body: r = 20 gives a 1.4 pen at
    // radius 19.3.
    p.drawEllipse(c, r - r * 0.035, r - r * 0.035);

    // Top highlight: a soft ellipse fading downwards.
    const QRectF hi(c.x() - r * 0.68, c.y() - r * 0.9, r * 1.36, r * 0.95);
    QLinearGradient hg(hi.topLeft(), hi.bottomLeft());
    hg.setColorAt(0.0, QColor(255, 255, 255, int(230 * gloss)));
    hg.setColorAt(1.0, QColor(255, 255, 255, int(12 * gloss)));
    p.setPen(Qt::NoPen);
    p.setBrush(hg);
    p.drawEllipse(hi);

    // A faint rim light at the bottom.
    QPainterPath lowArc;
    // Qt counts these degrees anticlockwise from three o'clock, so 215 plus 110 spans the bottom,
    // centred on 270. Moving there first avoids a line from the origin.
    lowArc.arcMoveTo(QRectF(c.x() - r * 0.8, c.y() - r * 0.8, r * 1.6, r * 1.6), 215);
    lowArc.arcTo(QRectF(c.x() - r * 0.8, c.y() - r * 0.8, r * 1.6, r * 1.6), 215, 110);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, int(70 * gloss)), qMax<qreal>(0.7, r * 0.08), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(lowArc);
    p.restore();
}

void screw(QPainter& p, QPointF c, qreal r, qreal slotAngle)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawEllipse(c + QPointF(0, 0.6), r + 0.6, r + 0.6);
    QLinearGradient g(c - QPointF(r, r), c + QPointF(r, r));
    g.setColorAt(0, QColor(0xf2, 0xf4, 0xf7));
    g.setColorAt(0.5, QColor(0x9a, 0xa0, 0xa8));
    g.setColorAt(1, QColor(0x4a, 0x4f, 0x56));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    // With the origin on the centre, the slot turns about the screw's own middle.
    p.translate(c);
    p.rotate(slotAngle);
    p.setPen(QPen(QColor(0x1a, 0x1c, 0x20), qMax<qreal>(0.9, r * 0.32), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(-r * 0.72, 0), QPointF(r * 0.72, 0));
    p.restore();
}

// The dark stroke goes first and is 2.2 wider, leaving a 1.1 outline on each side of the metal.
// bounds only places the gradient's diagonal.
void silverRim(QPainter& p, const QPainterPath& path, QRectF bounds, qreal width)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 210), width + 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    QLinearGradient g(bounds.topLeft(), bounds.bottomRight());
    g.setColorAt(0.00, QColor(0xfb, 0xfc, 0xfe));
    g.setColorAt(0.18, QColor(0xc4, 0xca, 0xd3));
    g.setColorAt(0.42, QColor(0x7d, 0x84, 0x8e));
    g.setColorAt(0.62, QColor(0xb7, 0xbd, 0xc6));
    g.setColorAt(0.85, QColor(0x6c, 0x72, 0x7b));
    g.setColorAt(1.00, QColor(0xa9, 0xaf, 0xb8));
    p.setPen(QPen(QBrush(g), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

void engrave(QPainter& p, const QPainterPath& text, const QColor& ink, const QColor& light)
{
    p.save();
    p.setPen(Qt::NoPen);
    // Drawn first and slightly lower, so the ink covers all but a thin light edge beneath each
    // stroke.
    p.fillPath(text.translated(0, 0.7), light);
    p.fillPath(text, ink);
    p.restore();
}

void clearRect(QImage& image, const QRect& rect)
{
    const int s = int(image.devicePixelRatio());
    // Position and size are scaled separately because QRect's right and bottom are inclusive.
    // Clipping keeps the writes inside the image, and a rectangle wholly outside clears nothing.
    const QRect r = QRect(rect.topLeft() * s, rect.size() * s).intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) line[x] = 0;
    }
}

void capAlpha(QImage& image, int maxAlpha)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (a <= maxAlpha) continue;
            // Colours shrink with alpha to stay valid when premultiplied, and a / 2 rounds to
            // nearest: 150 at alpha 200, capped to 100, gives 75.
            auto scale = [&](int v) { return (v * maxAlpha + a / 2) / a; };
            line[x] = qRgba(scale(qRed(line[x])), scale(qGreen(line[x])), scale(qBlue(line[x])), maxAlpha);
        }
    }
}

} // namespace art
