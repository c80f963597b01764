// SPDX-License-Identifier: GPL-3.0-or-later
// The review sheet. The two stage views put the images together the way the
// windows do (same places, same alphas), so the artwork can be judged as a
// whole before the program runs.

#include "artkit.h"
#include "artwork.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

using namespace art;

namespace {

constexpr int kMargin = 24;
// 780 x 615 pixels: the 700 x 505 main window with 40 pixels of desktop at each side, 30 above and
// below, and 50 more for the eye.
constexpr int kStageW = 700 + 2 * 40, kStageH = 505 + 50 + 2 * 30;
// The offset of the main window inside a stage view. Its 80 is the 30 pixels of desktop plus the
// 50 of the eye, so it must change together with kStageH.
const QPoint kMainAt(40, 80); // the eye sticks out 50 pixels above the main window

// Drawing helper for one stage view. It only holds references, so the image table and the painter
// must outlive it.
struct Stage {
    const QHash<QString, QImage>& img;
    QPainter& p;

    // An unknown name yields a null image, which draws nothing, so a misspelt name shows up as a
    // gap and not as an error. setOpacity replaces the current value instead of multiplying it,
    // and the save and restore keep it from reaching the next picture.
    void put(const QString& name, QPointF at, qreal alpha = 1.0) const
    {
        p.save();
        p.setOpacity(alpha);
        p.drawImage(at, img.value(name));
        p.restore();
    }
    void text(const QString& s, QPointF at, const Typeface& face, qreal size, const QColor& colour) const
    {
        p.fillPath(face.path(s, size).translated(at), colour);
    }
};

// The whole console as the screen shows it, in its working state (door open,
// controls lit, eye talking) or at rest (door closed, palette covered).
void drawStage(QPainter& p, const QHash<QString, QImage>& img, QPoint origin, bool working)
{
    const Stage s{img, p};
    p.save();
    // From here on, coordinates count from the main window's top left corner, and the drawing
    // order decides what covers what.
    p.translate(origin);

    // Main window: background, grid picture, round buttons and their halos.
    s.put(QStringLiteral("BACKGROUND"), {0, 0});
    s.put(QStringLiteral("GRID"), {106, 74});
    s.put(QStringLiteral("ROUND_BUTTON"), {25, 24});
    s.put(QStringLiteral("ROUND_BUTTON"), {25, 148});
    // The halo starts 10 pixels left of and above its button (25, 24), so that it surrounds it.
    // The alphas are written as n / 255 to keep the 8-bit values readable.
    s.put(QStringLiteral("ROUND_PURPLE"), {15, 14}, 150 / 255.0);
    s.put(working ? QStringLiteral("ROUND_PURPLE_SHADE") : QStringLiteral("ROUND_PURPLE"), {15, 138}, 150 / 255.0);

    if (working) {
        // A few given digits (green) and solved ones (white).
        const char* rows[9] = {"530070000", "600195000", "098000060", "800060003", "400803001",
                               "700020006", "060000280", "000419005", "000080079"};
        const char* solved[3] = {"534678912", "672195348", "198342567"};
        // Cells are 30 pixels apart, starting at the grid's corner (106, 74). Row 0, column 2 has
        // no given digit but a solved 4, so NB4_WHITE goes to (166, 74).
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) {
                const int given = rows[r][c] - '0';
                // solved has only three rows, so the test on r also keeps the index in range. Rows
                // 3 to 8 show their given digits only.
                const int found = r < 3 ? solved[r][c] - '0' : 0;
                if (given)
                    s.put(QStringLiteral("NB%1_GREEN").arg(given), {106.0 + 30 * c, 74.0 + 30 * r});
                else if (found)
                    s.put(QStringLiteral("NB%1_WHITE").arg(found), {106.0 + 30 * c, 74.0 + 30 * r});
            }
        // Door open: the frame, the pad's top rows at the bottom, the light.
        p.save();
        // The door's corner lies 20 pixels left of and above the grid, the same place (86, 54)
        // that the closed door uses below.
        p.translate(86, 54);
        const QImage& pad = img.value(QStringLiteral("DOOR"));
        // Only the top 40 rows of the door picture are drawn, at 290 to 330 in door coordinates,
        // as if the rest had slid out of view. The frame comes afterwards and covers its edge.
        p.drawImage(QPointF(0, 290), pad, QRectF(0, 0, 310, 40));
        s.put(QStringLiteral("DOOR_FRAME"), {0, 0});
        s.put(QStringLiteral("DOOR_LIGHT"), {0, 0});
        p.restore();
        // A drop in flight over cell (4, 4), half way down.
        p.drawImage(QRectF(106 + 120 - 34, 74 + 120 - 34, 98, 98), img.value(QStringLiteral("NB7_BIG")));
    } else {
        s.put(QStringLiteral("DOOR"), {86, 54});
        s.put(QStringLiteral("DOOR_FRAME"), {86, 54});
    }

    // Palette at 56,404.
    p.save();
    p.translate(56, 404);
    s.put(QStringLiteral("NUMBER_BTN_BK"), {0, 0});
    // The first nine buttons are 32 or 33 pixels apart. The tenth stands 40 from its neighbour.
    const int xs[10] = {20, 53, 85, 118, 150, 182, 215, 247, 280, 320};
    for (int i = 0; i < 10; ++i) s.put(QStringLiteral("ROUND_BUTTON"), {qreal(xs[i]), 18});
    if (working) {
        for (int i = 0; i < 10; ++i) {
            // Index 6 is digit 7, shown pressed to agree with the 7 in flight over the grid and
            // the last console line.
            const bool down = i == 6;
            // Indexes 0 to 8 map to digits 1 to 9, and index 9 to the picture NB99_WHITE.
            const QString digit = QStringLiteral("NB%1_WHITE").arg(i == 9 ? 99 : i + 1);
            s.put(QStringLiteral("ROUND_BLUE"), {qreal(xs[i]), 18}, down ? 1.0 : 150 / 255.0);
            s.put(digit, {qreal(xs[i]), 18}, down ? 200 / 255.0 : 100 / 255.0);
        }
    } else {
        s.put(QStringLiteral("NUMBER_COVER"), {0, 0});
    }
    p.restore();

    // Command panel at 420,324.
    p.save();
    p.translate(420, 324);
    s.put(QStringLiteral("COMMAND_BTN_BK"), {0, 0});
    const QString faces[4] = {QStringLiteral("SQUARE_RED_BTN"), QStringLiteral("SQUARE_RED_BTN"),
                              QStringLiteral("SQUARE_ORANGE_BTN"), QStringLiteral("SQUARE_GREEN_BTN")};
    // Buttons start at x = 12, 64, 116 and 168. The coloured face is laid half transparent over
    // the plain button, which is all that shows at rest.
    for (int i = 0; i < 4; ++i) {
        const QPointF at(12 + 52 * i, 18);
        s.put(QStringLiteral("SQUARE_BTN"), at);
        if (working) s.put(faces[i], at, 150 / 255.0);
    }
    p.restore();

    // Console at 420,190: an ordinary window, green text on black.
    p.fillRect(QRect(420, 190, 228, 125), QColor(50, 50, 50));
    // One pixel smaller on each side than the grey rectangle, which leaves a grey border of one
    // pixel.
    p.fillRect(QRect(421, 191, 226, 123), Qt::black);
    const QStringList lines =
        working
            ? QStringList{QStringLiteral("Opening pad... Success"), QStringLiteral("Drop a few numbers or OPEN a file"),
                          QStringLiteral("Press IGNATION when ready"), QStringLiteral("Dropping N\u00b07... Success_")}
            : QStringList{QStringLiteral("Hello Dave"), QString(), QStringLiteral("Press PLAY to start_")};
    // Lines are 13 pixels apart, from y = 204. The empty string in the resting text keeps its row,
    // so the prompt lands on the third line.
    for (int i = 0; i < lines.size(); ++i)
        s.text(lines[i], QPointF(424, 204 + 13 * i), fonts().regular, 10.5, QColor(0x00, 0xc8, 0x00));

    // Eye at 420,-50.
    s.put(QStringLiteral("HAL"), {420, -50});
    if (working) s.put(QStringLiteral("HAL_TALKING"), {420, -50}, 0.75);
    p.restore();
}

// Fills with the light colour, then paints every second square dark. Squares are counted from r's
// own corner, so the pattern starts alike in each tile, and the clip cuts off squares that would
// stick out when a side is no multiple of 8.
void checkerboard(QPainter& p, const QRect& r)
{
    p.save();
    p.setClipRect(r);
    p.fillRect(r, QColor(0xc8, 0xcc, 0xd2));
    for (int y = r.top(); y < r.bottom(); y += 8)
        for (int x = r.left(); x < r.right(); x += 8)
            if (((x - r.left()) / 8 + (y - r.top()) / 8) % 2) p.fillRect(QRect(x, y, 8, 8), QColor(0x8e, 0x94, 0x9c));
    p.restore();
}

} // namespace

QImage drawContactSheet(const QList<Picture>& images, const QList<Picture>& icons)
{
    // The stage looks pictures up by name. If a name occurs twice, the later one wins here, though
    // both still get a tile.
    QHash<QString, QImage> byName;
    for (const Picture& pic : images) byName.insert(pic.name, pic.image);

    // Two stage views and three margins: 2 * 780 + 3 * 24 = 1632 pixels. The tiles wrap to this
    // width.
    const int width = 2 * kStageW + 3 * kMargin;

    // Lay the tiles out in rows first to know the height.
    struct Tile {
        QString label;
        QImage image;
        int scale;
        QRect box;
    };
    QList<Tile> tiles;
    // Small pictures are shown three times as large: one 50 pixels wide takes 150, one of 51 stays
    // as it is. For icons the limit is 32, so 48 and up keep their size.
    for (const Picture& pic : images) tiles.append({pic.name, pic.image, pic.image.width() <= 50 ? 3 : 1, {}});
    for (const Picture& pic : icons) tiles.append({pic.name, pic.image, pic.image.width() <= 32 ? 3 : 1, {}});

    const int labelH = 40;
    // The first row of tiles starts 40 pixels below the stage views, at y = 679.
    int x = kMargin, y = kMargin + kStageH + 40, rowH = 0;
    for (Tile& t : tiles) {
        // The 16 is 8 pixels of checkerboard on each side. The minimum of 150 leaves room for the
        // text: a 30-pixel picture at x3 needs 106 and still gets 150.
        const int w = std::max(t.image.width() * t.scale + 16, 150);
        const int h = t.image.height() * t.scale + 16 + labelH;
        // Starts a new row when the tile would cross the right margin at 1608. Tiles of 150
        // advance by 164, so nine fit and the tenth, at 1500, would end at 1650 and wraps.
        if (x + w > width - kMargin) {
            x = kMargin;
            y += rowH + 14;
            rowH = 0;
        }
        t.box = QRect(x, y, w, h);
        x += w + 14;
        rowH = std::max(rowH, h);
    }
    // The last row has not been added to y yet, so its height is added here.
    const int height = y + rowH + kMargin;

    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xf3, 0xf4, 0xf6));
    QPainter p(&sheet);
    prepare(p);

    // Two stage views: working on a dark desktop, at rest on a light one.
    const QRect dark(kMargin, kMargin, kStageW, kStageH);
    const QRect light(2 * kMargin + kStageW, kMargin, kStageW, kStageH);
    QLinearGradient darkDesk(dark.topLeft(), dark.bottomRight());
    darkDesk.setColorAt(0, QColor(0x2b, 0x33, 0x40));
    darkDesk.setColorAt(1, QColor(0x12, 0x15, 0x1b));
    p.fillRect(dark, darkDesk);
    QLinearGradient lightDesk(light.topLeft(), light.bottomRight());
    lightDesk.setColorAt(0, QColor(0xf4, 0xf6, 0xf9));
    lightDesk.setColorAt(1, QColor(0xc9, 0xd3, 0xdf));
    p.fillRect(light, lightDesk);
    drawStage(p, byName, dark.topLeft() + kMainAt, true);
    drawStage(p, byName, light.topLeft() + kMainAt, false);

    for (const Tile& t : tiles) {
        // Centred across the tile and 8 pixels below its top, which leaves the border that the
        // checkerboard fills on the next line.
        const QRect art(t.box.left() + (t.box.width() - t.image.width() * t.scale) / 2, t.box.top() + 8,
                        t.image.width() * t.scale, t.image.height() * t.scale);
        checkerboard(p, art.adjusted(-8, -8, 8, 8));
        p.save();
        // Without smoothing, an enlarged picture shows its real pixels as sharp blocks. The
        // restore brings the hint back for what follows.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(art, t.image);
        p.restore();
        QString size = QStringLiteral("%1 x %2").arg(t.image.width()).arg(t.image.height());
        if (t.scale > 1) size += QStringLiteral(", shown x%1").arg(t.scale);
        const QPainterPath name = fonts().bold.path(t.label, 11);
        const QPainterPath info = fonts().regular.path(size, 10);
        // Both texts are centred by the bounds of their outlines. Their baselines, 20 and 5 pixels
        // above the tile's bottom, lie in the 40 pixels that labelH reserved.
        const qreal cx = t.box.center().x();
        p.fillPath(name.translated(cx - name.boundingRect().center().x(), t.box.bottom() - 20),
                   QColor(0x20, 0x23, 0x28));
        p.fillPath(info.translated(cx - info.boundingRect().center().x(), t.box.bottom() - 5),
                   QColor(0x55, 0x5b, 0x64));
    }
    return sheet;
}
