// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QString>

// Small drawing helpers shared by every picture of the artwork.
namespace art {

// The scale the pictures are drawn at: 1 for the base set, 2 for the set
// shown on screens of twice the pixel density. Sizes and places stay in base
// pixels; canvas makes the images scale times larger and tags them with it,
// so that painters on them draw at that scale.
void setScale(int scale);
int scale();

// A transparent premultiplied canvas of width x height base pixels.
QImage canvas(int width, int height);

// Antialiased painter settings used everywhere.
void prepare(QPainter& p);

// A typeface read straight from a TTF file. Outlines are taken unhinted at a
// large size and scaled, so they do not depend on the font configuration.
class Typeface {
public:
    bool load(const QString& file);
    bool isValid() const { return raw_.isValid(); }
    // Outline of text with its baseline at y = 0 and its pen start at x = 0;
    // tracking adds that many pixels between letters.
    QPainterPath path(const QString& text, qreal pixelSize, qreal tracking = 0) const;

private:
    QRawFont raw_;
};

struct Fonts {
    Typeface regular;       // DejaVu Sans
    Typeface bold;          // DejaVu Sans Bold
    Typeface condensedBold; // DejaVu Sans Condensed Bold
};

// Loads the fonts from dir; returns false with a message in error on failure.
bool loadFonts(const QString& dir, QString* error);
const Fonts& fonts();

// path moved so that the centre of its bounding box lies on centre.
QPainterPath centredOn(const QPainterPath& path, QPointF centre);
// path moved so that it starts at x and its bounding box is centred on y.
QPainterPath leftMiddle(const QPainterPath& path, qreal x, qreal y);

// Gaussian blur of a premultiplied image; pixels outside count as transparent.
QImage blurred(const QImage& image, qreal sigma);

// Draws a soft glow of shape (filled, and stroked with strokeWidth when > 0)
// in colour, blurred by sigma base pixels, onto p whose device has the
// given size (an image's own size is taken, whatever its scale).
void glow(QPainter& p, QSize size, const QPainterPath& shape, const QColor& colour, qreal sigma, qreal strokeWidth = 0,
          qreal opacity = 1);

// Colour helpers.
QColor withAlpha(QColor c, int alpha);
QColor mixed(const QColor& a, const QColor& b, qreal t);

// A glossy dome (round button face) of radius r around c: base is the mid
// tone, the rim darkens to edge, and a soft highlight sits on its top.
void dome(QPainter& p, QPointF c, qreal r, const QColor& light, const QColor& base, const QColor& edge, qreal gloss);

// A screw head of radius r with a slot at the given angle (degrees).
void screw(QPainter& p, QPointF c, qreal r, qreal slotAngle);

// Silver rim along a closed path: a dark outer and inner line around a
// brushed silver stroke that is lighter towards the top left.
void silverRim(QPainter& p, const QPainterPath& path, QRectF bounds, qreal width);

// Engraved text: a dark cut with a light lower edge.
void engrave(QPainter& p, const QPainterPath& text, const QColor& ink, const QColor& light);

// Clears every pixel of image inside rect, in base pixels (fully transparent).
void clearRect(QImage& image, const QRect& rect);

// Caps the alpha of every pixel of a premultiplied image at maxAlpha,
// scaling the colour with it.
void capAlpha(QImage& image, int maxAlpha);

} // namespace art
