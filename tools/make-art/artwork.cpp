// SPDX-License-Identifier: GPL-3.0-or-later
// The console's artwork: a black glossy machine with silver rims, a green
// board, purple and blue lit buttons and a red eye. The places come from the
// window layout (src/windows/layout.h: button places, the grid at 106,74,
// the door's inner area at 20,20, ...), which the program's drawing code
// relies on.

#include "artwork.h"

#include "artkit.h"
#include "windows/layout.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

using namespace art;

namespace {

// ---------------------------------------------------------------- palette

const QColor kSlabTop(0x1a, 0x1c, 0x21);
const QColor kSlabBottom(0x08, 0x09, 0x0b);
const QColor kWell(0x05, 0x06, 0x07);
const QColor kLabel(0xf2, 0xf4, 0xf7);

const QColor kBoxGreenTop(0x25, 0x80, 0x38);
const QColor kBoxGreenBottom(0x17, 0x5e, 0x27);
const QColor kBoxBlackTop(0x07, 0x0e, 0x09);
const QColor kBoxBlackBottom(0x02, 0x04, 0x03);
// The cell lines contrast with the box they cross: brighter than the black boxes here, darker than
// the green ones in kLineOnGreen. gridPicture picks between them with the same test that picks the
// box fill.
const QColor kLineOnBlack(0x24, 0x8a, 0x3a);
const QColor kLineOnGreen(0x11, 0x4f, 0x1e);
const QColor kBoxEdge(0x49, 0xd0, 0x66);
const QColor kRippleGreen(0x2f, 0xa8, 0x48);

const QColor kDigitGreenTop(0xd2, 0xff, 0xae);
const QColor kDigitGreenBottom(0x66, 0xee, 0x52);
const QColor kDigitInk(0x02, 0x1a, 0x07);

// ---------------------------------------------------------------- layout

// Main window: the round buttons, the grid and the satellites' places.
const QPointF kOffCentre(layout::Middle(layout::OffButton));   // 40,39
const QPointF kPlayCentre(layout::Middle(layout::PlayButton)); // 40,163
// The outline relies on these numbers fitting together: the OFF button's middle is at y 39, and 39
// - 35 = 4 is kBodyTop, so the top of that lobe runs into the slab's top edge without a step.
// Moving the button, the radius or the top edge alone breaks this.
constexpr qreal kLobeRadius = 35;
constexpr qreal kBodyLeft = 46, kBodyTop = 4, kBodyRight = 695, kBodyBottom = 500;
// The cut must clear what lies beside it: the palette slot ends at x 56 + 370 + 4 = 430, left of
// 452, and the right panel ends at y 183 + 207 = 390, above 406.
constexpr qreal kCutX = 452, kCutY = 406; // lower right corner cut back

const QRectF kDoorWell(QRect(layout::DoorOffset, layout::DoorSize)); // 310x330 at 86,54
// The panel holds two things, so its size follows from both: it spans x 412 to 656 and y 183 to
// 390, which leaves a margin of slot around the console and the command plate at the places named
// here.
const QRectF kRightPanel(412, 183, 244, 207);                        // console at 420,190 and commands at 420,324
// The palette, 370x60 at 56,404, with 4 pixels of slot around it.
const QRectF kPaletteSlot(QRectF(QRect(layout::PaletteOffset, layout::PaletteSize)).adjusted(-4, -4, 4, 4));
const QRectF kEyePlace(QRect(layout::EyeOffset, layout::EyeSize));

// Command panel buttons' middles (50x34 at y 18).
constexpr int kCommandMiddleX[4] = {
    layout::Middle(layout::CommandButtons[0].bounds).x(), layout::Middle(layout::CommandButtons[1].bounds).x(),
    layout::Middle(layout::CommandButtons[2].bounds).x(), layout::Middle(layout::CommandButtons[3].bounds).x()};

constexpr qreal kPi = std::numbers::pi;

// QPainterPath::arcTo and the painter's angles are in degrees while std::atan2 gives radians, so
// bodyOutline converts through this.
qreal degrees(qreal radians)
{
    return radians * 180 / kPi;
}

// ---------------------------------------------------------------- helpers

QPainterPath roundedRect(const QRectF& r, qreal radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// The radius is passed for both axes, so r is half the width; callers that draw a line around the
// same circle use the same measure in drawEllipse.
QPainterPath circle(QPointF c, qreal r)
{
    QPainterPath p;
    p.addEllipse(c, r, r);
    return p;
}

// Outline of the main window: a rounded slab with two round lobes around the
// OFF and Play buttons at the upper left (joined by small fillets) and the
// lower right corner cut back.
QPainterPath bodyOutline()
{
    // The path runs clockwise on the screen from the top of the OFF lobe. Qt counts arc angles
    // counterclockwise from three o'clock, so outward corners have a negative sweep and inward
    // ones, the cut's inner corner and the fillets, a positive one. arcTo joins its start to the
    // current point with a straight line, so a wrong angle shows up as a stray chord.
    constexpr qreal R = 26;   // slab corners
    constexpr qreal rc = 18;  // convex corners of the cut
    constexpr qreal rcc = 22; // the cut's inner corner
    constexpr qreal f = 12;   // fillets between lobes and the left edge
    const qreal L = kBodyLeft, T = kBodyTop, Rt = kBodyRight, B = kBodyBottom;

    // Fillet circles sit outside the left edge, tangent to it and to a lobe.
    const qreal dx = L - f - kOffCentre.x();
    // The centres of two touching circles are as far apart as the sum of their radii, which gives
    // the height of the fillet's centre above or below the lobe's. With the lobe at x 40, dx is 46
    // - 12 - 40 = -6 and dy is sqrt(47 * 47 - 36), about 46.6. The root needs |dx| to stay below
    // kLobeRadius + f.
    const qreal dy = std::sqrt((kLobeRadius + f) * (kLobeRadius + f) - dx * dx);
    // Both angles describe the line between the two centres, seen from either end. Here the sweep
    // is about 82.7 degrees, and the same line seen from the lobe points to 262.7, which is where
    // the lobe's arc has to begin. They are worked out from the OFF button but used for both
    // lobes, so the two buttons must share one x.
    const qreal filletSweep = degrees(std::atan2(dy, -dx)); // from the edge to the lobe
    const qreal lobeFrom = 360 - (180 - filletSweep);       // lower tangent on the lobe

    // arcTo wants the square around the whole circle, not its centre and radius.
    auto box = [](QPointF c, qreal r) { return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r); };

    QPainterPath p;
    p.moveTo(kOffCentre.x(), T);
    p.lineTo(Rt - R, T);
    p.arcTo(box({Rt - R, T + R}, R), 90, -90);
    p.lineTo(Rt, kCutY - rc);
    p.arcTo(box({Rt - rc, kCutY - rc}, rc), 0, -90);
    p.lineTo(kCutX + rcc, kCutY);
    p.arcTo(box({kCutX + rcc, kCutY + rcc}, rcc), 90, 90);
    p.lineTo(kCutX, B - rc);
    p.arcTo(box({kCutX - rc, B - rc}, rc), 0, -90);
    p.lineTo(L + R, B);
    p.arcTo(box({L + R, B - R}, R), 270, -90);

    // Play lobe, then the OFF lobe, climbing the left edge.
    const QPointF lobes[2] = {kPlayCentre, kOffCentre};
    // Play comes first because the path arrives from the lower left corner and climbs. Its upper
    // fillet ends near y 163 - 46.6 = 116.4 and the OFF lobe's lower one starts near 39 + 46.6 =
    // 85.6; the buttons must stay far enough apart for that straight piece of edge to remain.
    for (int i = 0; i < 2; ++i) {
        const QPointF c = lobes[i];
        const QPointF lower(L - f, c.y() + dy);
        p.lineTo(L, lower.y());
        p.arcTo(box(lower, f), 0, filletSweep);
        if (i == 0) {
            // The sweep reduces to 360 - 2 * lobeFrom, about -165.3 degrees, so the arc goes from
            // 262.7 round the left side to 97.3. That is the mirror image of its start, where the
            // upper fillet takes over.
            p.arcTo(box(c, kLobeRadius), lobeFrom, -(lobeFrom - (180 - lobeFrom + 180)));
            const QPointF upper(L - f, c.y() - dy);
            p.arcTo(box(upper, f), 360 - filletSweep, filletSweep);
        } else {
            // The last lobe has no upper fillet: it stops at 90 degrees, its topmost point, which
            // is the point the path started from.
            p.arcTo(box(c, kLobeRadius), lobeFrom, -(lobeFrom - 90));
        }
    }
    p.closeSubpath();
    return p;
}

// A recess cut into a panel: dark floor, shadow under its upper edge and a
// faint light line along its lower edge.
void recess(QPainter& p, QSize size, const QPainterPath& shape, qreal depth)
{
    p.save();
    p.setPen(Qt::NoPen);
    // This light copy is one pixel lower than the floor painted over it next, so what remains
    // visible is a thin line under the lower edge. Painted after the floor it would tint the whole
    // recess.
    p.fillPath(shape.translated(0, 1), QColor(255, 255, 255, 34));
    p.fillPath(shape, kWell);
    // setClipPath replaces the caller's clip instead of narrowing it, so inside this function the
    // shape itself is the limit, and a recess has to lie within its panel. The restore at the end
    // gives the caller its own clip, pen and brush back.
    p.setClipPath(shape);
    QPainterPathStroker stroker;
    stroker.setWidth(depth);
    // Moving the ring down makes the shadow uneven. With a depth of 9 the unblurred band reaches
    // 0.85 * 9 = 7.65 pixels into the shape at the upper edge but 0.15 * 9 = 1.35 at the lower
    // one, so light seems to come from above.
    QPainterPath ring = stroker.createStroke(shape.translated(0, depth * 0.35));
    glow(p, size, ring, QColor(0, 0, 0, 255), depth * 0.45);
    p.restore();
}

// Glossy sheen: a band over the upper left part of a panel, clipped to it.
void sheen(QPainter& p, const QPainterPath& clip, QPointF a, QPointF b, int strength)
{
    p.save();
    p.setClipPath(clip);
    QPainterPath band;
    // The band starts 20 pixels outside the panel so that its own corner and two of its sides are
    // hidden by the clip; the slanted side is the one that shows.
    const QRectF r = clip.boundingRect().adjusted(-20, -20, 20, 20);
    band.moveTo(r.topLeft());
    // The band is a triangle. Of the two points passed in, b gives its reach along the top through
    // x and a its reach down the left through y; a.x() and b.y() have no effect.
    band.lineTo(QPointF(b.x(), r.top()));
    band.lineTo(QPointF(r.left(), a.y()));
    band.closeSubpath();
    // The gradient ends at the middle of the triangle's slanted side. There it still has a fifth
    // of the strength, in whole numbers (30 gives 6, 22 gives 4), so the band stops at a faint
    // visible edge like a reflection and does not fade out.
    QLinearGradient g(r.topLeft(), QPointF(r.left() + (b.x() - r.left()) * 0.5, r.top() + (a.y() - r.top()) * 0.5));
    g.setColorAt(0.0, QColor(255, 255, 255, strength));
    g.setColorAt(1.0, QColor(255, 255, 255, strength / 5));
    p.fillPath(band, g);
    p.restore();
}

// A black panel with a soft vertical gradient, a sheen and a silver rim.
void blackPlate(QPainter& p, const QPainterPath& shape, int sheenStrength)
{
    const QRectF r = shape.boundingRect();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kSlabTop.lighter(115));
    g.setColorAt(1, kSlabBottom);
    p.fillPath(shape, g);
    // The reach down is more than the plate's height, so the slanted edge leaves through the
    // bottom and not through the left side. For the palette plate, 367 x 57 at 1.5,1.5, the sheen
    // runs to x 166.65 along the top and aims at y 64.2 on the left.
    sheen(p, shape, QPointF(r.left(), r.top() + r.height() * 1.1), QPointF(r.left() + r.width() * 0.45, r.top()),
          sheenStrength);
    silverRim(p, shape, r, 1.6);
}

// ---------------------------------------------------------------- digits

enum class Ink { Green, White };

// A 30x30 cell digit (or "Del"), centred on its square, with a dark outline
// so it reads on the green and on the black boxes of the grid.
QImage smallDigit(const QString& text, Ink ink)
{
    QImage img = canvas(30, 30);
    QPainter p(&img);
    prepare(p);
    // A text of more than one letter gets half the size, as \"Del\" at the digits' 25 pixels would
    // not fit the 30 pixel cell.
    const bool word = text.size() > 1;
    QPainterPath glyphs = word ? fonts().bold.path(text, 12.5, 0.2) : fonts().bold.path(text, 25.0);
    glyphs = centredOn(glyphs, QPointF(15, 15));

    glow(p, img.size(), glyphs.translated(0, 0.8), QColor(0, 0, 0, 200), 1.3, 2.0);
    const QColor outline = ink == Ink::Green ? kDigitInk : QColor(0x0a, 0x0c, 0x10);
    // The outline is stroked before the fill, which then covers its inner half. About 1.2 of the
    // 2.4 pixels stay visible around the glyph, and the strokes of the digit keep their full
    // weight.
    p.strokePath(glyphs, QPen(withAlpha(outline, 235), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF box = glyphs.boundingRect();
    // The gradient follows the glyph's own box and not the cell, so a digit and the lower \"Del\"
    // both run through the full range from the top colour to the bottom one.
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    if (ink == Ink::Green) {
        fill.setColorAt(0, kDigitGreenTop);
        fill.setColorAt(1, kDigitGreenBottom);
    } else {
        fill.setColorAt(0, QColor(0xff, 0xff, 0xff));
        fill.setColorAt(1, QColor(0xd9, 0xe1, 0xea));
    }
    p.fillPath(glyphs, fill);
    return img;
}

// A 200x200 drop digit: big glossy green with a soft white glow.
QImage bigDigit(int digit)
{
    QImage img = canvas(200, 200);
    QPainter p(&img);
    prepare(p);
    QPainterPath glyphs = centredOn(fonts().bold.path(QString::number(digit), 178), QPointF(100, 100));
    const QRectF box = glyphs.boundingRect();

    // The layers go from the back to the front: white glow, dark outline, green fill, gloss, thin
    // light line. The glow is widened by a 10 pixel stroke because the 7 pixel outline painted
    // next would otherwise hide much of its brightest part.
    glow(p, img.size(), glyphs, QColor(255, 255, 255, 255), 9, 10, 0.85);
    p.strokePath(glyphs, QPen(QColor(0x03, 0x2a, 0x0c), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0.0, QColor(0xb6, 0xff, 0x9c));
    fill.setColorAt(0.5, QColor(0x46, 0xdc, 0x5c));
    fill.setColorAt(1.0, QColor(0x17, 0x9a, 0x36));
    p.fillPath(glyphs, fill);

    // Gloss on the upper half of the glyph.
    p.save();
    p.setClipPath(glyphs);
    QPainterPath upper;
    // The ellipse is much wider than the glyph, from 0.6 of its width to the left of it to 0.6 to
    // the right, so its lower edge crosses the digit as a gentle curve. It ends at 1.02 - 0.55 =
    // 0.47 of the glyph's height, just above the middle.
    upper.addEllipse(QRectF(box.left() - box.width() * 0.6, box.top() - box.height() * 0.55, box.width() * 2.2,
                            box.height() * 1.02));
    QLinearGradient g(box.topLeft(), QPointF(box.left(), box.center().y()));
    g.setColorAt(0, QColor(255, 255, 255, 150));
    g.setColorAt(1, QColor(255, 255, 255, 20));
    p.fillPath(upper, g);
    p.restore();
    // This line is drawn after the restore because the clip to the glyph would cut off its outer
    // half.
    p.strokePath(glyphs, QPen(QColor(255, 255, 255, 60), 1.2));
    return img;
}

// ---------------------------------------------------------------- main window

QImage background()
{
    // The order of the steps is the order of the layers: shadow, slab, sheen, the eye's shadow,
    // recesses, lettering and holes, and last the rim. A step moved forward or back covers its
    // neighbours or is covered by them.
    const QSize size = layout::MainSize;
    QImage img = canvas(size.width(), size.height());
    QPainter p(&img);
    prepare(p);
    const QPainterPath body = bodyOutline();

    // Close dark shadow so the silver edge holds on a light desktop.
    glow(p, img.size(), body.translated(0, 1.5), QColor(0, 0, 0, 255), 2.2, 0, 0.6);

    QLinearGradient fill(0, kBodyTop, 0, kBodyBottom);
    fill.setColorAt(0, kSlabTop);
    fill.setColorAt(0.55, QColor(0x0f, 0x10, 0x13));
    fill.setColorAt(1, kSlabBottom);
    p.fillPath(body, fill);
    sheen(p, body, QPointF(0, 380), QPointF(600, 0), 30);

    // The clip keeps the eye's shadow off the transparent area around the slab, where it would
    // show as a dark smear on the desktop. The shadow comes before the recesses so that their
    // floors and edges are painted over it.
    p.save();
    p.setClipPath(body);

    // The eye sits above the upper right and casts a shadow on the slab.
    glow(p, size, roundedRect(kEyePlace.translated(0, 5), 22), QColor(0, 0, 0, 255), 6, 0, 0.9);

    recess(p, size, roundedRect(kDoorWell, 17), 9);
    recess(p, size, roundedRect(kRightPanel, 9), 7);
    recess(p, size, roundedRect(kPaletteSlot, 11), 6);
    // Fine silver lip around the console's screen.
    p.setPen(QPen(QColor(0x8c, 0x93, 0x9d, 160), 1));
    p.setBrush(Qt::NoBrush);
    // The half pixel coordinates put the one pixel pen exactly on whole pixels at scale 1, which
    // keeps the straight sides sharp. The lip ends at y 318.5, clear of the command plate at 324.
    p.drawRoundedRect(QRectF(416.5, 186.5, 235, 132), 4, 4);

    // Round sockets of the two buttons and a dial ring on each lobe.
    for (QPointF c : {kOffCentre, kPlayCentre}) {
        p.setPen(QPen(QColor(255, 255, 255, 30), 1.2));
        // The empty brush has to last for the three circles of this round, including the one after
        // the recess; recess saves and restores the painter, so it is still in force there. With a
        // brush set, the last circle would fill the socket.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 29.5, 29.5);
        p.setPen(QPen(QColor(0, 0, 0, 200), 1.2));
        // The two pens are 1.2 wide and the radii 1.2 apart, so the light and the dark line touch
        // at 28.9 and read as one groove.
        p.drawEllipse(c, 28.3, 28.3);
        recess(p, size, circle(c, 17.5), 5);
        p.setPen(QPen(QColor(0xa0, 0xa7, 0xb0, 170), 1));
        p.drawEllipse(c, 18.2, 18.2);
    }

    // "OFF" and "Play", small and white, right of the buttons.
    const Typeface& label = fonts().condensedBold;
    // They end by x = 84, clear of the door panel that starts at 86.
    const QPainterPath off = leftMiddle(label.path(QStringLiteral("OFF"), 10.5, 0.4), 64, kOffCentre.y());
    // The bounding box is what gets centred, and the tail of the \"y\" is part of it, so the
    // letters of \"Play\" sit a little higher against their button than those of \"OFF\".
    const QPainterPath play = leftMiddle(label.path(QStringLiteral("Play"), 10.5, 0.0), 64, kPlayCentre.y());
    for (const QPainterPath& t : {off, play}) {
        p.fillPath(t.translated(0, 1), QColor(0, 0, 0, 220));
        p.fillPath(t, kLabel);
    }

    // Name plate along the top edge.
    const QPainterPath name = leftMiddle(fonts().bold.path(QStringLiteral("VANTREL"), 19, 5.5), 112, 30);
    // The gradient spans the letters themselves, light, dark and light again, which makes them
    // look like polished metal. The smaller line after it is placed from the right end of this
    // name, so a longer name pushes it along.
    QLinearGradient metal(0, name.boundingRect().top(), 0, name.boundingRect().bottom());
    metal.setColorAt(0, QColor(0xfa, 0xfb, 0xfd));
    metal.setColorAt(0.5, QColor(0xa9, 0xb0, 0xba));
    metal.setColorAt(1, QColor(0xdc, 0xe0, 0xe6));
    p.fillPath(name.translated(0, 1.2), QColor(0, 0, 0, 230));
    p.fillPath(name, metal);
    const QPainterPath sub = leftMiddle(fonts().condensedBold.path(QStringLiteral("PUZZLE SOLVING CONSOLE"), 7.5, 1.6),
                                        name.boundingRect().right() + 14, 31);
    p.fillPath(sub, QColor(0x8a, 0x91, 0x9b));

    // Speaker grille in the left column, below the Play lobe.
    const QRectF grille(52, 226, 28, 160);
    recess(p, size, roundedRect(grille, 8), 4);
    for (int row = 0; row < 21; ++row) {
        // The rows are centred in the slot: the first lies 10 pixels below its top, and the last
        // at 10 + 20 * 7 = 150, which is 10 above its bottom at 160.
        const qreal y = grille.top() + 10 + row * 7;
        const bool odd = row % 2;
        for (int col = 0; col < (odd ? 2 : 3); ++col) {
            // Even rows have holes at 6.5, 14 and 21.5, odd rows at 10.5 and 18. The shift of 4 is
            // about half the 7.5 spacing, so the holes of one row sit between those of the next.
            const QPointF c(grille.left() + (odd ? 10.5 : 6.5) + col * 7.5, y);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 40));
            // The light disc is drawn first and 0.8 lower, so the black hole leaves a thin
            // crescent of it at the bottom, the same light from above as in recess.
            p.drawEllipse(c + QPointF(0, 0.8), 2.1, 2.1);
            p.setBrush(QColor(0, 0, 0, 255));
            p.drawEllipse(c, 2.1, 2.1);
        }
    }

    // Cooling slots on the right edge of the console column.
    for (int i = 0; i < 3; ++i) {
        // The slots lie at x 664, 673 and 682 and the last ends at 686, between the right panel's
        // edge at 656 and the slab's at 695. A fourth slot at 691 would touch the rim.
        const QRectF slot(664 + i * 9, 196, 4, 180);
        p.setPen(Qt::NoPen);
        p.fillPath(roundedRect(slot.translated(0, 1), 2), QColor(255, 255, 255, 36));
        p.fillPath(roundedRect(slot, 2), QColor(0, 0, 0, 235));
    }

    // Model line under the palette.
    const QPainterPath model =
        leftMiddle(fonts().condensedBold.path(QStringLiteral("V-9  SUDOKU ENGINE"), 7.5, 1.6), 62, 484);
    engrave(p, model, QColor(0x6f, 0x76, 0x80), QColor(0, 0, 0, 200));
    p.restore();

    // The rim comes after the restore, since a clip to the body would cut away the half of it that
    // lies outside the outline.
    silverRim(p, body, QRectF(QPointF(0, 0), QSizeF(layout::MainSize)), 2.6);
    return img;
}

// The picture holds the empty board, nine boxes with their lines and a frame. The digits are
// separate 30 x 30 pictures with the cells' size, so the cell pitch here and in smallDigit must
// stay the same.
QImage gridPicture()
{
    QImage img = canvas(270, 270);
    QPainter p(&img);
    prepare(p);
    const QPainterPath outline = roundedRect(QRectF(0, 0, 270, 270), 11);
    p.setClipPath(outline);

    // Boxes and cell lines lie on whole pixels: the cells are 30x30 and start
    // at multiples of 30, so no antialiasing there.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int by = 0; by < 3; ++by) {
        for (int bx = 0; bx < 3; ++bx) {
            const QRect box(bx * 90, by * 90, 90, 90);
            // The sum of the box's column and row is even for five boxes, 0,0 and 2,0 and 1,1 and
            // 0,2 and 2,2, and odd for the other four, which gives the checkered pattern.
            const bool solid = (bx + by) % 2 == 0; // corners and centre
            QLinearGradient g(box.topLeft(), box.bottomLeft());
            g.setColorAt(0, solid ? kBoxGreenTop : kBoxBlackTop);
            g.setColorAt(1, solid ? kBoxGreenBottom : kBoxBlackBottom);
            p.fillRect(box, g);
            // Glass gloss on the upper half of each box.
            QLinearGradient gloss(box.topLeft(), QPoint(box.left(), box.top() + 45));
            gloss.setColorAt(0, QColor(255, 255, 255, solid ? 34 : 16));
            gloss.setColorAt(1, QColor(255, 255, 255, 0));
            p.fillRect(QRect(box.left(), box.top(), 90, 45), gloss);
            // Thin cell lines: two pixels straddling each inner cell border.
            const QColor line = solid ? withAlpha(kLineOnGreen, 200) : withAlpha(kLineOnBlack, 210);
            for (int k = 1; k < 3; ++k) {
                // For k = 1 the line covers pixels 29 and 30 of the box, the last of one cell and
                // the first of the next, so the cells on both sides lose the same amount.
                p.fillRect(QRect(box.left() + 30 * k - 1, box.top(), 2, 90), line);
                p.fillRect(QRect(box.left(), box.top() + 30 * k - 1, 90, 2), line);
            }
        }
    }
    // Box borders, a little brighter, on the same two-pixel seams.
    for (int k = 1; k < 3; ++k) {
        // These seams cover pixels 89 and 90, or 179 and 180, and so belong to two boxes at once.
        // They have to wait until the boxes are painted, because the fill of the later box would
        // wipe out the second pixel.
        p.fillRect(QRect(90 * k - 1, 0, 2, 270), kBoxEdge);
        p.fillRect(QRect(0, 90 * k - 1, 270, 2), kBoxEdge);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    // The frame is drawn without the clip, so its outer corners get their smooth edge from the
    // stroke alone.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBoxEdge, 2));
    // The pen is 2 wide and centred 1 inside the edge, so it fills the outer two pixels exactly.
    // The radii shrink with the inset, 11 for the clip, 10 here and 8.5 for the light line at 2.5,
    // which keeps the corners concentric.
    p.drawRoundedRect(QRectF(1, 1, 268, 268), 10, 10);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawRoundedRect(QRectF(2.5, 2.5, 265, 265), 8.5, 8.5);
    return img;
}

// The dome's radius of 13.6 leaves 1.4 pixels to the edge of the picture for its smooth border.
// roundBlue uses the same centre and radius, so the two keys differ in colour and gloss alone.
QImage roundButton()
{
    QImage img = canvas(30, 30);
    QPainter p(&img);
    prepare(p);
    dome(p, QPointF(15, 15), 13.6, QColor(0xb9, 0xbf, 0xc7), QColor(0x6b, 0x71, 0x7a), QColor(0x2e, 0x31, 0x36), 0.9);
    return img;
}

// Both states share the size, the centre and the dome's radius, so swapping one picture for the
// other changes the light without moving the button.
QImage purpleHalo(bool lit)
{
    QImage img = canvas(50, 50);
    QPainter p(&img);
    prepare(p);
    const QPointF c(25, 25);
    QRadialGradient halo(c, 24.5);
    const QColor tone = lit ? QColor(0xc4, 0x6c, 0xff) : QColor(0x8e, 0x5a, 0xd0);
    halo.setColorAt(0.0, withAlpha(tone, lit ? 230 : 90));
    // The dome covers the halo up to 12.8 / 24.5, about 0.52 of its radius. This stop therefore
    // sets how bright the light is where it comes out from under the button, and the stop at 0.0
    // stays hidden.
    halo.setColorAt(0.52, withAlpha(tone, lit ? 200 : 70));
    halo.setColorAt(0.75, withAlpha(tone, lit ? 80 : 22));
    halo.setColorAt(1.0, withAlpha(tone, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, 24.5, 24.5);
    if (lit)
        dome(p, c, 12.8, QColor(0xf4, 0xd8, 0xff), QColor(0xb0, 0x55, 0xf5), QColor(0x4c, 0x12, 0x86), 1.0);
    else
        dome(p, c, 12.8, QColor(0x8e, 0x6a, 0xb8), QColor(0x55, 0x2f, 0x85), QColor(0x21, 0x0e, 0x36), 0.6);
    return img;
}

// ---------------------------------------------------------------- palette and command panel

// The plate shared by the palette and the command panel.
QImage controlPlate(int width, qreal screwRadius, qreal screwInset)
{
    QImage img = canvas(width, 60);
    QPainter p(&img);
    prepare(p);
    const QPainterPath plate = roundedRect(QRectF(1.5, 1.5, width - 3, 57), 8);
    blackPlate(p, plate, 22);
    // The right and lower screws mirror the inset from the far edges, so the plate may have any
    // width that holds them. The slot angles differ on purpose of looks: four equal ones would
    // read as a stamped pattern.
    const qreal right = width - screwInset, bottom = 60 - screwInset;
    screw(p, {screwInset, screwInset}, screwRadius, 35);
    screw(p, {right, screwInset}, screwRadius, 110);
    screw(p, {screwInset, bottom}, screwRadius, 75);
    screw(p, {right, bottom}, screwRadius, 160);
    return img;
}

// The shared plate comes back as a finished image, and a second painter goes on from there. The
// image still carries its scale, so the places below are base pixels as before.
QImage numberPlate()
{
    QImage img = controlPlate(370, 3.6, 9);
    QPainter p(&img);
    prepare(p);
    // A groove sets the delete button apart from the digits.
    p.setPen(QPen(QColor(0, 0, 0, 230), 1.4));
    p.drawLine(QPointF(315, 16), QPointF(315, 46));
    p.setPen(QPen(QColor(255, 255, 255, 45), 1));
    p.drawLine(QPointF(316.3, 16), QPointF(316.3, 46));
    return img;
}

QImage numberCover()
{
    QImage img = canvas(370, 60);
    // The fill reaches the corners that the rounded panel leaves free, so nothing beneath this
    // picture can show through there.
    img.fill(QColor(0x0c, 0x0d, 0x10)); // opaque to the last pixel
    QPainter p(&img);
    prepare(p);
    const QPainterPath panel = roundedRect(QRectF(1.5, 1.5, 367, 57), 8);
    QLinearGradient g(0, 0, 0, 60);
    g.setColorAt(0, QColor(0x22, 0x25, 0x2b));
    g.setColorAt(1, QColor(0x0b, 0x0c, 0x0e));
    p.fillPath(panel, g);
    // Louvres of a shutter.
    p.save();
    p.setClipPath(panel);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The slats start at y 7 and repeat every 4 pixels up to 55, thirteen in all. A dark row
    // directly above a faint light one makes each look like a step, and antialiasing is off so
    // that the rows do not blur into each other.
    for (int y = 7; y < 56; y += 4) {
        p.fillRect(QRect(4, y, 362, 1), QColor(0, 0, 0, 190));
        p.fillRect(QRect(4, y + 1, 362, 1), QColor(255, 255, 255, 22));
    }
    // The restore drops the clip and also turns antialiasing back on, which the slanted sheen, the
    // screws and the lettering need.
    p.restore();
    sheen(p, panel, QPointF(0, 70), QPointF(170, 0), 26);
    silverRim(p, panel, panel.boundingRect(), 1.6);
    // The places, radius and angles are those controlPlate works out for numberPlate, 370 - 9 =
    // 361 and 60 - 9 = 51, so the screws of both pictures coincide. Change them together.
    screw(p, {9, 9}, 3.6, 35);
    screw(p, {361, 9}, 3.6, 110);
    screw(p, {9, 51}, 3.6, 75);
    screw(p, {361, 51}, 3.6, 160);

    // Small grey name plate at the lower right.
    const QRectF plate(282, 39, 68, 14);
    p.setPen(Qt::NoPen);
    p.fillPath(roundedRect(plate.translated(0, 1), 3), QColor(0, 0, 0, 200));
    QLinearGradient metal(plate.topLeft(), plate.bottomLeft());
    metal.setColorAt(0, QColor(0xd8, 0xdc, 0xe2));
    metal.setColorAt(1, QColor(0x83, 0x89, 0x92));
    p.fillPath(roundedRect(plate, 3), metal);
    const QPainterPath name = centredOn(fonts().condensedBold.path(QStringLiteral("KEYPAD"), 7.6, 1.5), plate.center());
    engrave(p, name, QColor(0x25, 0x28, 0x2d), QColor(255, 255, 255, 120));
    return img;
}

QImage numberTransCover()
{
    QImage img = canvas(370, 60);
    QPainter p(&img);
    prepare(p);
    // The painter counts in base pixels while img.rect() is in the image's own pixels. At scale 2
    // the rectangle is therefore larger than needed, and the excess falls outside the image.
    p.fillRect(img.rect(), QColor(0x9a, 0xae, 0xc6, 34));
    QLinearGradient gloss(0, 0, 0, 30);
    gloss.setColorAt(0, QColor(0xee, 0xf4, 0xff, 40));
    gloss.setColorAt(1, QColor(0xee, 0xf4, 0xff, 4));
    p.fillPath(roundedRect(QRectF(3, 2, 364, 27), 7), gloss);
    // Two slanted reflections across the glass.
    for (qreal x : {70.0, 98.0, 240.0}) {
        QPainterPath streak;
        streak.moveTo(x, 0);
        streak.lineTo(x + (x < 200 ? 16 : 26), 0);
        streak.lineTo(x - 22 + (x < 200 ? 16 : 26), 60);
        streak.lineTo(x - 22, 60);
        streak.closeSubpath();
        p.fillPath(streak, QColor(255, 255, 255, 14));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xd8, 0xe4, 0xf2, 67), 1.4));
    p.drawRoundedRect(QRectF(1, 1, 368, 58), 8, 8);
    p.end();
    // Layers add up: the border's alpha of 67 over the tint's 34 gives about 67 + 34 * 188 / 255 =
    // 92. The cap brings such places back to 67, so the glass has one upper limit everywhere. The
    // painter is ended first because capAlpha works on the pixels themselves.
    capAlpha(img, 67);
    return img;
}

QImage roundBlue()
{
    QImage img = canvas(30, 30);
    QPainter p(&img);
    prepare(p);
    dome(p, QPointF(15, 15), 13.6, QColor(0x8c, 0xd0, 0xff), QColor(0x21, 0x6c, 0xe8), QColor(0x08, 0x23, 0x66), 1.0);
    return img;
}

// The captions belong to the plate and not to the keys, so they must follow the button places in
// the layout; kCommandMiddleX takes the middles from there.
QImage commandPlate()
{
    QImage img = controlPlate(230, 2.7, 6.5);
    QPainter p(&img);
    prepare(p);
    const QString names[4] = {QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("New"),
                              QStringLiteral("Ignation")};
    for (int i = 0; i < 4; ++i) {
        const QPainterPath t = fonts().condensedBold.path(names[i], 9.5, 0.35);
        // Baseline at 13: the caps stand from about 6 to 13, above the keys at 18.
        const QRectF box = t.boundingRect();
        // Across, the word's bounding box is centred over its key. Downwards the shared baseline
        // counts instead, so the tails of the \"p\" and \"g\" do not lift their words above the
        // others.
        const QPainterPath placed = t.translated(kCommandMiddleX[i] - box.center().x(), 13);
        p.fillPath(placed.translated(0, 1), QColor(0, 0, 0, 220));
        p.fillPath(placed, kLabel);
    }
    return img;
}

// The socket has the same 50 x 34 canvas as squareKey: a metal frame with dark glass set 4 pixels
// in. The glass darkens towards the top, opposite to the frame, which makes it look sunk.
QImage squareSocket()
{
    QImage img = canvas(50, 34);
    QPainter p(&img);
    prepare(p);
    const QPainterPath frame = roundedRect(QRectF(0.5, 0.5, 49, 33), 6.5);
    QLinearGradient metal(0, 0, 0, 34);
    metal.setColorAt(0, QColor(0xd2, 0xd7, 0xde));
    metal.setColorAt(0.5, QColor(0x7b, 0x81, 0x8a));
    metal.setColorAt(1, QColor(0xa9, 0xaf, 0xb7));
    p.fillPath(frame, metal);
    p.strokePath(frame, QPen(QColor(0, 0, 0, 190), 1));
    const QPainterPath glass = roundedRect(QRectF(4, 4, 42, 26), 4);
    QLinearGradient dark(0, 4, 0, 30);
    dark.setColorAt(0, QColor(0x0e, 0x10, 0x13));
    dark.setColorAt(1, QColor(0x2a, 0x2e, 0x35));
    p.fillPath(glass, dark);
    p.save();
    p.setClipPath(glass);
    QLinearGradient refl(0, 4, 0, 17);
    refl.setColorAt(0, QColor(255, 255, 255, 46));
    refl.setColorAt(1, QColor(255, 255, 255, 6));
    p.fillPath(roundedRect(QRectF(5, 5, 40, 12), 3), refl);
    p.restore();
    p.strokePath(glass, QPen(QColor(0, 0, 0, 200), 1));
    return img;
}

// The three coloured keys come from this one function, so their shape cannot drift apart. light is
// the glow from below, base the body's middle tone and edge its lower end; the outline is a darker
// edge.
QImage squareKey(const QColor& light, const QColor& base, const QColor& edge)
{
    QImage img = canvas(50, 34);
    QPainter p(&img);
    prepare(p);
    const QPainterPath key = roundedRect(QRectF(1.5, 1.5, 47, 31), 5.5);
    QLinearGradient body(0, 1.5, 0, 32.5);
    body.setColorAt(0.0, base.lighter(125));
    body.setColorAt(0.55, base);
    body.setColorAt(1.0, edge);
    p.fillPath(key, body);
    p.save();
    p.setClipPath(key);
    // The centre lies at y 36, two pixels below the picture, so what shows is the upper part of a
    // glow that fades out near y 10. It is filled over the whole picture, and the clip to the key
    // keeps it off the transparent margin.
    QRadialGradient under(QPointF(25, 36), 26);
    under.setColorAt(0, withAlpha(light, 200));
    under.setColorAt(1, withAlpha(light, 0));
    p.fillRect(img.rect(), under);
    p.restore();
    const QPainterPath gloss = roundedRect(QRectF(4, 3, 42, 13), 4.5);
    QLinearGradient g(0, 3, 0, 16);
    g.setColorAt(0, QColor(255, 255, 255, 190));
    g.setColorAt(1, QColor(255, 255, 255, 25));
    p.fillPath(gloss, g);
    p.strokePath(key, QPen(withAlpha(edge.darker(170), 230), 1.2));
    return img;
}

// ---------------------------------------------------------------- door

const QRectF kDoorPad(4.5, 4.5, 301, 321);
// The door's pieces are separate pictures of one size that share these insets: the edge at 2.5,
// the pad at 4.5 and the light line at 7.5 from the sides. The light therefore runs just inside
// the pad's border.
const QRectF kDoorEdge(2.5, 2.5, 305, 325);
const QRectF kDoorLightLine(7.5, 7.5, 295, 315);
// The opening has the grid's size and starts one frame width in. With the door at 86,54 and a
// frame of 20 it lands on 106,74, the grid's place in the window.
const QRect kDoorInner(QPoint(layout::DoorFrame, layout::DoorFrame), layout::Grid.size());

// This is the movable panel without its surround: doorFrame and doorLight paint the parts around
// it on canvases of the same size, so the three fit when drawn at one place.
QImage doorPad()
{
    QImage img = canvas(layout::DoorSize.width(), layout::DoorSize.height());
    QPainter p(&img);
    prepare(p);
    const QPainterPath pad = roundedRect(kDoorPad, 15);
    QLinearGradient g(0, 4, 0, 326);
    g.setColorAt(0, QColor(0x2a, 0x2d, 0x33));
    g.setColorAt(0.5, QColor(0x15, 0x17, 0x1b));
    g.setColorAt(1, QColor(0x09, 0x0a, 0x0c));
    p.fillPath(pad, g);
    // Grey sheen across the upper left.
    sheen(p, pad, QPointF(0, 260), QPointF(250, 0), 34);
    // Bevel: light top edge, dark lower edge.
    p.save();
    p.setClipPath(pad);
    // Moved down by 1.5, this 2 pixel stroke shows from 0.5 to 2.5 below the top edge, while along
    // the bottom it falls outside the clip. The dark stroke after it does the reverse. Without the
    // clip both would show as a double outline.
    p.strokePath(pad.translated(0, 1.5), QPen(QColor(255, 255, 255, 50), 2));
    p.strokePath(pad.translated(0, -1.5), QPen(QColor(0, 0, 0, 160), 2));
    p.restore();

    // An engraved panel line around the part that covers the grid.
    const QPainterPath panel = roundedRect(QRectF(17.5, 38.5, 275, 254), 9);
    p.strokePath(panel.translated(0, 1), QPen(QColor(255, 255, 255, 34), 1));
    p.strokePath(panel, QPen(QColor(0, 0, 0, 190), 1.2));

    // Name plate at the top centre (it stays in view when the pad is open).
    const QRectF plate(104, 11, 102, 18);
    p.setPen(Qt::NoPen);
    p.fillPath(roundedRect(plate.translated(0, 1.2), 4), QColor(0, 0, 0, 220));
    QLinearGradient metal(plate.topLeft(), plate.bottomLeft());
    metal.setColorAt(0, QColor(0xe8, 0xeb, 0xef));
    metal.setColorAt(0.55, QColor(0xa3, 0xa9, 0xb2));
    metal.setColorAt(1, QColor(0xc9, 0xce, 0xd5));
    p.fillPath(roundedRect(plate, 4), metal);
    const QPainterPath name =
        centredOn(fonts().bold.path(QStringLiteral("PUZZLE PAD"), 8.2, 1.4), plate.center() + QPointF(0, 0.2));
    engrave(p, name, QColor(0x22, 0x25, 0x2a), QColor(255, 255, 255, 140));
    // The rivets and the grip below are placed by the middle line of the door: 104 + 102 / 2 and
    // 120 + 70 / 2 are both 155, half of 310.
    for (qreal x : {plate.left() + 5, plate.right() - 5}) {
        p.setBrush(QColor(0x50, 0x55, 0x5d));
        p.drawEllipse(QPointF(x, plate.center().y()), 1.6, 1.6);
    }

    // Finger grip at the bottom of the pad.
    for (int i = 0; i < 3; ++i) {
        // The three bars start at y 300, 306 and 312, below the engraved panel, which ends at 38.5
        // + 254 = 292.5.
        const qreal y = 300 + i * 6;
        p.fillPath(roundedRect(QRectF(120, y + 1, 70, 2.4), 1.2), QColor(255, 255, 255, 30));
        p.fillPath(roundedRect(QRectF(120, y, 70, 2.4), 1.2), QColor(0, 0, 0, 220));
    }
    return img;
}

// The frame is an outline of three strokes near the door's edge, a dark one with a fine lighter
// line on either side. The rest of the picture stays transparent so that the pad or the grid can
// be seen through it.
QImage doorFrame()
{
    QImage img = canvas(layout::DoorSize.width(), layout::DoorSize.height());
    QPainter p(&img);
    prepare(p);
    const QPainterPath edge = roundedRect(kDoorEdge, 17);
    p.strokePath(edge, QPen(QColor(0x0b, 0x0c, 0x0e, 235), 3.4));
    p.strokePath(roundedRect(kDoorEdge.adjusted(1.9, 1.9, -1.9, -1.9), 15), QPen(QColor(0x5e, 0x64, 0x6d, 210), 1));
    p.strokePath(roundedRect(kDoorEdge.adjusted(-1.6, -1.6, 1.6, 1.6), 18.5), QPen(QColor(0x3a, 0x3e, 0x45, 150), 0.8));
    p.end();
    // The strokes keep to the outer pixels, so this does not cut into them; it guarantees that the
    // opening over the grid has no tint at all. The painter is ended first, as the pixels are now
    // changed directly.
    clearRect(img, kDoorInner);
    return img;
}

// The white and the red light use the same path and blur and differ in the two colours passed in,
// so one can replace the other without a visible shift.
QImage doorLight(const QColor& core, const QColor& halo)
{
    QImage img = canvas(layout::DoorSize.width(), layout::DoorSize.height());
    QPainter p(&img);
    prepare(p);
    const QPainterPath line = roundedRect(kDoorLightLine, 13);
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    const QPainterPath ring = stroker.createStroke(line);
    // Two blurs are laid over each other: the wide one gives the spill, the narrow one keeps the
    // light dense near the tube. The core line goes on top in its own colour.
    glow(p, img.size(), ring, halo, 3.2, 0, 1.0);
    glow(p, img.size(), ring, halo, 1.4, 0, 0.8);
    p.strokePath(line, QPen(core, 1.8));
    p.end();
    // The ring's inner side is at 7.5 + 1.5 = 9, and three times the wider blur's 3.2 reaches to
    // 18.6, close to the opening at 20. Clearing removes whatever faint tail gets past it, so the
    // light does not tint the grid.
    clearRect(img, kDoorInner);
    return img;
}

// ---------------------------------------------------------------- eye

const QPointF kEye(112.5, 112.5);
// The eye pictures are built from the same centre and from these two radii, so the dark lens, the
// glow and the star line up with the lit eye.
constexpr qreal kLens = 69;
constexpr qreal kRingOuter = 86;

// Reflections on the glass of the lens, shared by the lit and the dark eye.
void lensHighlights(QPainter& p, QSize size, qreal strength)
{
    QPainterPath crescent;
    crescent.addEllipse(QRectF(kEye.x() - 56, kEye.y() - 60, 104, 92));
    QPainterPath cut;
    cut.addEllipse(QRectF(kEye.x() - 48, kEye.y() - 46, 112, 104));
    // The cut begins 8 pixels further right and 14 further down than the crescent and ends beyond
    // it on the other sides, so a sliver is left at the upper left, thicker at the top than at the
    // side.
    crescent = crescent.subtracted(cut);
    QLinearGradient g(QPointF(kEye.x() - 50, kEye.y() - 60), QPointF(kEye.x(), kEye.y()));
    g.setColorAt(0, QColor(255, 255, 255, int(120 * strength)));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(crescent, g);
    glow(p, size, circle(kEye + QPointF(-30, -34), 4.5), QColor(255, 255, 255, 255), 2.2, 0, strength);
    p.setPen(Qt::NoPen);
    // strength scales the alphas, 0.8 turning 210 into 168. Keep it between 0 and 1: above about
    // 1.21 this product passes 255, which is not a valid colour value.
    p.setBrush(QColor(255, 255, 255, int(210 * strength)));
    p.drawEllipse(kEye + QPointF(-30, -34), 2.4, 2.4);
    p.setBrush(QColor(255, 255, 255, int(70 * strength)));
    p.drawEllipse(kEye + QPointF(34, 40), 2.0, 2.0);
}

// The full eye, painted from the back: bezel with screws, the ring's shadow, the silver ring, the
// black gap and the lens. The discs overlap, and a smaller one covers the middle of the larger one
// before it.
QImage hal()
{
    QImage img = canvas(layout::EyeSize.width(), layout::EyeSize.height());
    QPainter p(&img);
    prepare(p);
    const QPainterPath bezel = roundedRect(QRectF(2.5, 2.5, 220, 220), 20);
    QLinearGradient g(0, 0, 0, 225);
    g.setColorAt(0, QColor(0x23, 0x26, 0x2b));
    g.setColorAt(1, QColor(0x07, 0x08, 0x0a));
    p.fillPath(bezel, g);
    sheen(p, bezel, QPointF(0, 170), QPointF(170, 0), 26);
    silverRim(p, bezel, bezel.boundingRect(), 2);
    screw(p, {16, 16}, 4.2, 40);
    screw(p, {209, 16}, 4.2, 125);
    screw(p, {16, 209}, 4.2, 80);
    screw(p, {209, 209}, 4.2, 10);

    // Shadow of the ring on the bezel, then the brushed silver ring.
    glow(p, img.size(), circle(kEye + QPointF(0, 3), kRingOuter + 1), QColor(0, 0, 0, 255), 4);
    // The gradient turns counterclockwise from 60 degrees, so the light stops fall at 60 and 240
    // degrees and the dark ones at 150 and 330. The first and last stops must be equal, or a seam
    // would show at 60 degrees.
    QConicalGradient brushed(kEye, 60);
    const QColor light(0xf4, 0xf6, 0xf9), dark(0x6a, 0x71, 0x7b), mid(0xb3, 0xb9, 0xc1);
    brushed.setColorAt(0.00, light);
    brushed.setColorAt(0.12, mid);
    brushed.setColorAt(0.25, dark);
    brushed.setColorAt(0.38, mid);
    brushed.setColorAt(0.50, light);
    brushed.setColorAt(0.62, mid);
    brushed.setColorAt(0.75, dark);
    brushed.setColorAt(0.88, mid);
    brushed.setColorAt(1.00, light);
    p.setPen(Qt::NoPen);
    p.setBrush(brushed);
    p.drawEllipse(kEye, kRingOuter, kRingOuter);
    // The circles that follow are lines. Without this they would be filled with the silver
    // gradient again and cover what lies inside them.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1.2));
    p.drawEllipse(kEye, kRingOuter - 0.6, kRingOuter - 0.6);
    // This gives five fine grooves, at 73, 75.6, 78.2, 80.8 and 83.4, between the black gap and
    // the ring's dark border.
    for (qreal r = kLens + 4; r < kRingOuter - 2; r += 2.6) {
        p.setPen(QPen(QColor(255, 255, 255, 26), 0.8));
        p.drawEllipse(kEye, r, r);
    }
    p.setPen(QPen(QColor(0, 0, 0, 235), 3));
    // The pen of 3 around 70.5 covers 69 to 72, so the gap begins exactly where the lens ends.
    p.drawEllipse(kEye, kLens + 1.5, kLens + 1.5);

    // The lens: black glass with the red light deep inside.
    QRadialGradient red(kEye, kLens);
    red.setColorAt(0.00, QColor(0xff, 0xfb, 0xe6));
    red.setColorAt(0.04, QColor(0xff, 0xe0, 0x7a));
    red.setColorAt(0.10, QColor(0xff, 0x8c, 0x1e));
    red.setColorAt(0.20, QColor(0xff, 0x2c, 0x0c));
    red.setColorAt(0.38, QColor(0xc4, 0x08, 0x08));
    red.setColorAt(0.62, QColor(0x58, 0x03, 0x04));
    red.setColorAt(0.86, QColor(0x1c, 0x01, 0x02));
    red.setColorAt(1.00, QColor(0x07, 0x01, 0x01));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(kEye, kLens, kLens);
    lensHighlights(p, img.size(), 0.8);
    return img;
}

// This picture holds the dark lens alone; the bezel and ring are left transparent.
QImage halOff()
{
    QImage img = canvas(layout::EyeSize.width(), layout::EyeSize.height());
    QPainter p(&img);
    prepare(p);
    QRadialGradient glass(kEye + QPointF(-14, -16), kLens + 18);
    glass.setColorAt(0, QColor(0x26, 0x27, 0x2d));
    glass.setColorAt(0.55, QColor(0x0f, 0x0f, 0x12));
    glass.setColorAt(1, QColor(0x03, 0x03, 0x04));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    // The disc is 0.8 wider than the lens in hal, so where it lies over that picture the red does
    // not shine through along the smooth edge.
    p.drawEllipse(kEye, kLens + 0.8, kLens + 0.8);
    // A dead hint of the lamp behind the glass.
    QRadialGradient ember(kEye, 22);
    ember.setColorAt(0, QColor(0x3a, 0x08, 0x06, 150));
    ember.setColorAt(1, QColor(0x3a, 0x08, 0x06, 0));
    p.setBrush(ember);
    p.drawEllipse(kEye, 22, 22);
    lensHighlights(p, img.size(), 1.0);
    return img;
}

// The glow's radius of 96 is larger than the ring's 86, so the light spills over the silver onto
// the bezel, fading to nothing well before the picture's edge at 112.5.
QImage halTalking()
{
    QImage img = canvas(layout::EyeSize.width(), layout::EyeSize.height());
    QPainter p(&img);
    prepare(p);
    QRadialGradient g(kEye, 96);
    g.setColorAt(0.00, QColor(255, 250, 232, 236));
    g.setColorAt(0.06, QColor(255, 214, 128, 228));
    g.setColorAt(0.18, QColor(255, 84, 26, 210));
    g.setColorAt(0.42, QColor(232, 14, 4, 150));
    g.setColorAt(0.68, QColor(200, 0, 0, 62));
    g.setColorAt(1.00, QColor(180, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(kEye, 96, 96);
    p.end();
    // The strongest stop has an alpha of 236, already below 240. The cap keeps the limit if a stop
    // is raised or another layer is added.
    capAlpha(img, 240); // translucent everywhere
    return img;
}

// The star is a round halo, two faint diagonal rays, two long bright ones over them and a small
// glowing core. It uses the eye's canvas size and centre, so it can share the eye's place.
QImage star()
{
    QImage img = canvas(layout::EyeSize.width(), layout::EyeSize.height());
    QPainter p(&img);
    prepare(p);
    const QColor pale(0xff, 0xf6, 0xc4);

    auto ray = [&](qreal angle, qreal length, qreal width, int alpha) {
        QPainterPath r;
        r.moveTo(0, -width);
        // The control points pull the sides in towards the axis, which makes a thin spike and not
        // a diamond. For length 100 and width 8, the half width at 37.5 pixels from the middle is
        // 3, where a straight side would give 5.
        r.quadTo(length * 0.25, -width * 0.25, length, 0);
        r.quadTo(length * 0.25, width * 0.25, 0, width);
        r.quadTo(-length * 0.25, width * 0.25, -length, 0);
        r.quadTo(-length * 0.25, -width * 0.25, 0, -width);
        QTransform t;
        t.translate(kEye.x(), kEye.y());
        t.rotate(angle);
        // The shape and its gradient are both laid out around 0,0 and turned together by the
        // transform, so the fade follows the ray at any angle. One call draws both opposite arms.
        QLinearGradient fade(-length, 0, length, 0);
        fade.setColorAt(0, withAlpha(pale, 0));
        fade.setColorAt(0.5, withAlpha(pale, alpha));
        fade.setColorAt(1, withAlpha(pale, 0));
        p.save();
        // This replaces the painter's transform, and the restore brings the plain one back;
        // otherwise the core would be drawn around a centre moved and turned by the last ray.
        p.setTransform(t);
        p.fillPath(r, fade);
        p.restore();
    };

    QRadialGradient halo(kEye, 62);
    halo.setColorAt(0, withAlpha(pale, 200));
    halo.setColorAt(0.25, withAlpha(pale, 90));
    halo.setColorAt(1, withAlpha(pale, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(kEye, 62, 62);

    ray(45, 48, 4, 110);
    ray(135, 48, 4, 110);
    ray(0, 100, 8, 255);
    ray(90, 100, 8, 255);
    glow(p, img.size(), circle(kEye, 7), QColor(255, 255, 245, 255), 4);
    p.setBrush(QColor(255, 255, 250));
    p.drawEllipse(kEye, 4.5, 4.5);
    p.end();
    // A clean, fully transparent border around the star.
    clearRect(img, QRect(0, 0, 225, 6));
    clearRect(img, QRect(0, 219, 225, 6));
    clearRect(img, QRect(0, 0, 6, 225));
    clearRect(img, QRect(219, 0, 6, 225));
    return img;
}

// A flat opaque disc that touches the picture's four sides, with transparent corners. It has no
// shading of its own.
QImage waterWave()
{
    QImage img = canvas(200, 200);
    QPainter p(&img);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kRippleGreen);
    p.drawEllipse(QPointF(100, 100), 100, 100);
    return img;
}

} // namespace

// Call this after setScale and a successful loadFonts: the canvases take their size from the
// scale, and the digits and labels take their outlines from the fonts. The pictures are drawn anew
// on each call, and their order in the list is the order below.
QList<Picture> drawImages()
{
    QList<Picture> out;
    // The image is taken by value and moved into the list, so the entry owns it and no pixels are
    // copied here.
    auto add = [&](const QString& name, QImage image) { out.append({name, std::move(image)}); };

    add(QStringLiteral("BACKGROUND"), background());
    add(QStringLiteral("GRID"), gridPicture());
    add(QStringLiteral("ROUND_BUTTON"), roundButton());
    add(QStringLiteral("ROUND_PURPLE"), purpleHalo(false));
    add(QStringLiteral("ROUND_PURPLE_SHADE"), purpleHalo(true));
    for (int d = 1; d <= 9; ++d) add(QStringLiteral("NB%1_WHITE").arg(d), smallDigit(QString::number(d), Ink::White));
    // The delete key is filed as number 99 among the digits, and in white alone; the green set
    // stops at 9.
    add(QStringLiteral("NB99_WHITE"), smallDigit(QStringLiteral("Del"), Ink::White));
    for (int d = 1; d <= 9; ++d) add(QStringLiteral("NB%1_GREEN").arg(d), smallDigit(QString::number(d), Ink::Green));
    add(QStringLiteral("NUMBER_BTN_BK"), numberPlate());
    add(QStringLiteral("NUMBER_COVER"), numberCover());
    add(QStringLiteral("NUMBER_TRANS_COVER"), numberTransCover());
    add(QStringLiteral("ROUND_BLUE"), roundBlue());
    add(QStringLiteral("COMMAND_BTN_BK"), commandPlate());
    add(QStringLiteral("SQUARE_BTN"), squareSocket());
    add(QStringLiteral("SQUARE_RED_BTN"),
        squareKey(QColor(0xff, 0x9a, 0x8a), QColor(0xd9, 0x1c, 0x1c), QColor(0x5e, 0x04, 0x06)));
    add(QStringLiteral("SQUARE_ORANGE_BTN"),
        squareKey(QColor(0xff, 0xd7, 0x8c), QColor(0xf0, 0x7c, 0x10), QColor(0x6e, 0x2c, 0x00)));
    add(QStringLiteral("SQUARE_GREEN_BTN"),
        squareKey(QColor(0xb8, 0xff, 0xa6), QColor(0x2a, 0xb8, 0x40), QColor(0x08, 0x4c, 0x14)));
    add(QStringLiteral("DOOR"), doorPad());
    add(QStringLiteral("DOOR_FRAME"), doorFrame());
    add(QStringLiteral("DOOR_LIGHT"), doorLight(QColor(0xf8, 0xfb, 0xff), QColor(0xd2, 0xe6, 0xff, 235)));
    add(QStringLiteral("DOOR_RED_LIGHT"), doorLight(QColor(0xff, 0x6a, 0x55), QColor(0xff, 0x16, 0x08, 240)));
    add(QStringLiteral("HAL"), hal());
    add(QStringLiteral("HAL_TALKING"), halTalking());
    add(QStringLiteral("HAL_OFF"), halOff());
    add(QStringLiteral("STAR"), star());
    add(QStringLiteral("WATERWAVE"), waterWave());
    for (int d = 1; d <= 9; ++d) add(QStringLiteral("NB%1_BIG").arg(d), bigDigit(d));
    return out;
}

// The icon is a reduced version of the eye, with its measures given as fractions of the size.
// Small sizes get their own proportions and lose fine detail. It uses no fonts, unlike the
// pictures above.
QImage drawIcon(int size)
{
    const qreal s = size;
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    const QPainterPath bezel = roundedRect(QRectF(0, 0, s, s).adjusted(0.5, 0.5, -0.5, -0.5), s * 0.2);
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, QColor(0x26, 0x29, 0x2e));
    g.setColorAt(1, QColor(0x05, 0x06, 0x07));
    p.fillPath(bezel, g);
    // The line is 1 pixel wide at size 48 and about 0.67 at 32; below that it would be too thin to
    // show as more than a grey haze.
    if (size >= 32) p.strokePath(bezel, QPen(QColor(0x8a, 0x91, 0x9b), s / 48.0));

    const QPointF c(s / 2, s / 2);
    const qreal ring = s * (size <= 16 ? 0.44 : 0.40);
    // The silver ring gets 0.075 of the size but at least 1.3 pixels. Size 48 gives a ring of 19.2
    // and a lens of 19.2 - 3.6 = 15.6; size 16 gives 7.04 and 7.04 - 1.3 = 5.74, as 16 * 0.075 =
    // 1.2 would be too thin.
    const qreal lens = ring - qMax<qreal>(1.3, s * 0.075);
    QConicalGradient brushed(c, 60);
    brushed.setColorAt(0.00, QColor(0xf4, 0xf6, 0xf9));
    brushed.setColorAt(0.25, QColor(0x6a, 0x71, 0x7b));
    brushed.setColorAt(0.50, QColor(0xf4, 0xf6, 0xf9));
    brushed.setColorAt(0.75, QColor(0x6a, 0x71, 0x7b));
    brushed.setColorAt(1.00, QColor(0xf4, 0xf6, 0xf9));
    p.setPen(Qt::NoPen);
    p.setBrush(brushed);
    p.drawEllipse(c, ring, ring);
    p.setBrush(QColor(0, 0, 0));
    // The black disc shows as a dark line between silver and red, half a pixel wide up to size 50
    // and 2.56 pixels at 256.
    p.drawEllipse(c, lens + qMax<qreal>(0.5, s * 0.01), lens + qMax<qreal>(0.5, s * 0.01));

    QRadialGradient red(c, lens);
    red.setColorAt(0.00, QColor(0xff, 0xfb, 0xe6));
    // Small icons get a wider bright core. At size 16 the lens is 5.74 pixels in radius, so this
    // stop lies at 0.69 pixels, where 0.06 would put it at 0.34 and the yellow would be lost. The
    // stops must stay in rising order below the fixed one at 0.45.
    red.setColorAt(size <= 16 ? 0.12 : 0.06, QColor(0xff, 0xd0, 0x60));
    red.setColorAt(size <= 16 ? 0.30 : 0.16, QColor(0xff, 0x40, 0x10));
    red.setColorAt(0.45, QColor(0xd0, 0x0a, 0x08));
    red.setColorAt(0.75, QColor(0x5c, 0x03, 0x04));
    red.setColorAt(1.00, QColor(0x14, 0x01, 0x01));
    p.setBrush(red);
    p.drawEllipse(c, lens, lens);
    if (size >= 32) {
        p.setBrush(QColor(255, 255, 255, 200));
        // The spot sits at nearly the same share of the lens as in lensHighlights, where 30 / 69
        // is about 0.43 and 34 / 69 about 0.49. At size 32 it is already less than a pixel in
        // radius, so smaller icons go without it.
        p.drawEllipse(c + QPointF(-lens * 0.43, -lens * 0.5), lens * 0.07, lens * 0.07);
    }
    return img;
}
