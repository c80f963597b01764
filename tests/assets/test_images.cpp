// SPDX-License-Identifier: GPL-3.0-or-later
// Every image of the program: its name and size, its PNG form, and the
// pixel properties the windows rely on.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/bitmap32.h"
#include "platform/resource_store.h"

namespace {

// Checks the embedded images in two ways: as PNG files, by reading their header bytes, and as
// pictures, by sampling alpha and colour where the windows depend on them. AllImages is the shared
// list that drives the size, page release and density tests. The shape tests go through Decoded,
// which reads the stored PNG directly, while the loading tests go through LoadPngToBmp, whose
// result follows the pixel ratio in force. That ratio is shared state, so a test that changes it
// has to put it back to 1.
struct Expected {
    std::string name;
    int width, height;
};

std::vector<Expected> AllImages()
{
    // BACKGROUND has to stay first: the page release test compares its early view with the first
    // entry it saved. An image added here also changes the count of 51, which is these 24 plus
    // three for each of the nine digits.
    std::vector<Expected> all = {{"BACKGROUND", 700, 505},
                                 {"GRID", 270, 270},
                                 {"ROUND_BUTTON", 30, 30},
                                 {"ROUND_PURPLE", 50, 50},
                                 {"ROUND_PURPLE_SHADE", 50, 50},
                                 {"NB99_WHITE", 30, 30},
                                 {"NUMBER_BTN_BK", 370, 60},
                                 {"NUMBER_COVER", 370, 60},
                                 {"NUMBER_TRANS_COVER", 370, 60},
                                 {"ROUND_BLUE", 30, 30},
                                 {"COMMAND_BTN_BK", 230, 60},
                                 {"SQUARE_BTN", 50, 34},
                                 {"SQUARE_RED_BTN", 50, 34},
                                 {"SQUARE_ORANGE_BTN", 50, 34},
                                 {"SQUARE_GREEN_BTN", 50, 34},
                                 {"DOOR", 310, 330},
                                 {"DOOR_FRAME", 310, 330},
                                 {"DOOR_LIGHT", 310, 330},
                                 {"DOOR_RED_LIGHT", 310, 330},
                                 {"HAL", 225, 225},
                                 {"HAL_TALKING", 225, 225},
                                 {"HAL_OFF", 225, 225},
                                 {"STAR", 225, 225},
                                 {"WATERWAVE", 200, 200}};
    for (int d = 1; d <= 9; ++d) {
        all.push_back({"NB" + std::to_string(d) + "_WHITE", 30, 30});
        all.push_back({"NB" + std::to_string(d) + "_GREEN", 30, 30});
        all.push_back({"NB" + std::to_string(d) + "_BIG", 200, 200});
    }
    return all;
}

int AlphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// The extreme alpha over a rectangle (inclusive edges).
int AlphaOver(const QImage& image, QRect area, const std::function<int(int, int)>& pick)
{
    // Alpha runs from 0 to 255, so -1 can mark that no pixel has been read yet. The first pixel
    // replaces it without calling `pick`, which lets the same loop serve both minimum and maximum.
    // An empty area returns -1.
    int result = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int alpha = AlphaAt(image, x, y);
            result = result < 0 ? alpha : pick(result, alpha);
        }
    }
    return result;
}

int MaxAlpha(const QImage& image, QRect area)
{
    return AlphaOver(image, area, [](int a, int b) { return std::max(a, b); });
}
int MinAlpha(const QImage& image, QRect area)
{
    return AlphaOver(image, area, [](int a, int b) { return std::min(a, b); });
}

// The box around the pixels with alpha of at least 128.
QRect InkBox(const QImage& image)
{
    // Starts as a null rectangle, which a union ignores, so the first inked pixel sets the box
    // alone instead of stretching it from the origin. An image without ink gives back the null
    // rectangle.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (AlphaAt(image, x, y) >= 128) box |= QRect(x, y, 1, 1);
    return box;
}

// Whitish, opaque pixels in an area: a label's ink.
int WhitePixels(const QImage& image, QRect area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 255 && qRed(p) >= 200 && qGreen(p) >= 200 && qBlue(p) >= 200) ++count;
        }
    return count;
}

// Gives the stored pixels whatever pixel ratio is set, so the coordinates in the shape tests are
// those of the file. ARGB32 is not premultiplied, so colour can be compared apart from alpha. An
// unknown name gives a null image.
QImage Decoded(const std::string& name)
{
    const auto bytes = resources::Find(name);
    if (!bytes) return {};
    return QImage::fromData(bytes->data(), static_cast<int>(bytes->size()), "PNG")
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(Images, EveryImageIsAnRgbaPngOfItsSize)
{
    const auto all = AllImages();
    EXPECT_EQ(all.size(), 51u);
    for (const auto& [name, width, height] : all) {
        const auto bytes = resources::Find(name);
        ASSERT_TRUE(bytes) << name;
        // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes. This has to be an ASSERT,
        // placed before the raw reads below, since those would run past the end of a shorter file.
        ASSERT_GT(bytes->size(), 33u) << name;
        // Points past the signature at the chunk's length field. The type follows at +4 and the
        // chunk's data at +8: width, height at +12, then bit depth at +16, colour type at +17 and
        // interlacing at +20.
        const std::uint8_t* ihdr = bytes->data() + 8;
        EXPECT_EQ(std::memcmp(ihdr + 4, "IHDR", 4), 0) << name;
        // PNG stores its integers with the high byte first. A width of 700 is the bytes 0, 0, 2,
        // 188, which gives 2 * 256 + 188.
        const auto be32 = [](const std::uint8_t* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; };
        EXPECT_EQ(be32(ihdr + 8), width) << name;
        EXPECT_EQ(be32(ihdr + 12), height) << name;
        EXPECT_EQ(ihdr[16], 8) << name << ": 8 bits a channel";
        EXPECT_EQ(ihdr[17], 6) << name << ": RGBA";
        EXPECT_EQ(ihdr[20], 0) << name << ": not interlaced";
        const std::string_view file(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        EXPECT_EQ(file.find("gAMA"), std::string_view::npos) << name;
        // The loaded size equals the listed one only at a pixel ratio of 1, which the density test
        // restores when it ends.
        const auto bitmap = LoadPngToBmp(name);
        EXPECT_EQ(bitmap->size(), QSize(width, height)) << name;
    }
}

// Once the start's images are decoded their bytes' pages go: every image
// reads the same afterwards, through a view taken before and through new
// ones, and decodes to the same pixels.
TEST(Images, ReadTheSameOnceTheirPagesAreLetGo)
{
    // Holds copies of the bytes, not views, so that the comparisons after the release have
    // something independent of the store's pages to check against.
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& image : AllImages()) {
        for (const std::string& name : {image.name, image.name + "@2x"}) {
            const auto bytes = resources::Find(name);
            ASSERT_TRUE(bytes) << name;
            before.emplace_back(name, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        }
    }
    const auto background = LoadPngToBmp("BACKGROUND");
    // Kept across the release on purpose: an old view must go on reading the same bytes, not just
    // one fetched afterwards.
    const auto view = *resources::Find("BACKGROUND");
    resources::ReleaseResidentPages();
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(view.data()), view.size()), before.front().second);
    for (const auto& [name, bytes] : before) {
        const auto now = resources::Find(name);
        ASSERT_TRUE(now) << name;
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(now->data()), now->size()), bytes) << name;
    }
    EXPECT_EQ(*LoadPngToBmp("BACKGROUND"), *background);
}

// Every image is also drawn at twice its size, and loads for each density
// at the pixel size the windows' surfaces have there, tagged with it.
TEST(Images, LoadForTheScreensDensity)
{
    for (const double ratio : {2.0, 1.5, 1.25}) {
        SetBitmapPixelRatio(ratio);
        for (const auto& [name, width, height] : AllImages()) {
            const QImage twice = Decoded(name + "@2x");
            EXPECT_EQ(twice.size(), QSize(2 * width, 2 * height)) << name;
            const auto bitmap = LoadPngToBmp(name);
            // At 1.5 a side of 225 comes to 337.5 pixels, so the expected size is taken from
            // DevicePixelSize, which settles the fraction, and not from a plain product.
            EXPECT_EQ(bitmap->size(), DevicePixelSize(QSize(width, height), ratio)) << name << " at " << ratio;
            EXPECT_EQ(bitmap->devicePixelRatio(), ratio) << name;
            // Whatever the density, the rectangle used for drawing stays in the listed units, so
            // window coordinates need no scaling.
            EXPECT_EQ(BitmapRect(*bitmap), QRect(0, 0, width, height)) << name << " at " << ratio;
        }
    }
    // The ratio outlives this test, and others compare sizes at 1. Loading HAL again shows that
    // the reset reaches new bitmaps.
    SetBitmapPixelRatio(1);
    const auto base = LoadPngToBmp("HAL");
    EXPECT_EQ(base->size(), QSize(225, 225));
    EXPECT_EQ(base->devicePixelRatio(), 1.0);
}

TEST(Images, KeepTheShapesTheWindowsRelyOn)
{
    const QImage background = Decoded("BACKGROUND");
    // The area ends exactly at the image's corner, as 466 + 234 = 700 and 420 + 85 = 505. A
    // maximum of 0 means that every pixel in it is fully transparent, just as a minimum of 255
    // below means fully opaque.
    EXPECT_EQ(MaxAlpha(background, QRect(466, 420, 234, 85)), 0) << "the cut-back lower right corner";
    EXPECT_EQ(MinAlpha(background, QRect(25, 24, 30, 30)), 255) << "the OFF lobe";
    EXPECT_EQ(MinAlpha(background, QRect(25, 148, 30, 30)), 255) << "the Play lobe";
    EXPECT_GT(WhitePixels(background, QRect(60, 30, 26, 18)), 10) << "the OFF label beside its button";
    EXPECT_GT(WhitePixels(background, QRect(60, 154, 26, 18)), 10) << "the Play label beside its button";

    const QImage door = Decoded("DOOR");
    EXPECT_EQ(MinAlpha(door, QRect(20, 20, 270, 270)), 255) << "the pad covers the grid";
    for (const char* outline : {"DOOR_FRAME", "DOOR_LIGHT", "DOOR_RED_LIGHT"}) {
        // The same 270 by 270 square that the door's pad fills, so an outline drawn over the grid
        // hides none of it.
        EXPECT_EQ(MaxAlpha(Decoded(outline), QRect(20, 20, 270, 270)), 0) << outline << " leaves the grid clear";
    }
    EXPECT_LT(MaxAlpha(Decoded("HAL_TALKING"), QRect(0, 0, 225, 225)), 255) << "the glow is never opaque";
    EXPECT_LE(MaxAlpha(Decoded("NUMBER_TRANS_COVER"), QRect(0, 0, 370, 60)), 67);
    EXPECT_EQ(MinAlpha(Decoded("NUMBER_COVER"), QRect(0, 0, 370, 60)), 255);
    const QImage star = Decoded("STAR");
    // Four strips, each 3 pixels deep, run along the edges. No alpha is negative here, so the sum
    // is 0 only when all four strips are clear.
    EXPECT_EQ(MaxAlpha(star, QRect(0, 0, 225, 3)) + MaxAlpha(star, QRect(0, 222, 225, 3)) +
                  MaxAlpha(star, QRect(0, 0, 3, 225)) + MaxAlpha(star, QRect(222, 0, 3, 225)),
              0)
        << "the star on a transparent field";
}

TEST(Images, GridBoxesLieOnTheCellGrid)
{
    const QImage grid = Decoded("GRID");
    // Inside each box, away from the lines: green in the corner and centre
    // boxes, black in the other four.
    for (int box = 0; box < 9; ++box) {
        // Boxes are numbered row by row, 90 pixels apart: box 5 is column 2, row 1, so it starts
        // at (180, 90) and is sampled at (225, 135), the middle of its central cell.
        const int bx = (box % 3) * 90, by = (box / 3) * 90;
        const bool solid = box == 0 || box == 2 || box == 4 || box == 6 || box == 8;
        const QRgb inside = grid.pixel(bx + 45, by + 45);
        if (solid) {
            EXPECT_GT(qGreen(inside), qRed(inside) + 40) << "box " << box;
        } else {
            EXPECT_LE(std::max({qRed(inside), qGreen(inside), qBlue(inside)}), 40) << "box " << box;
        }
        // A black box's cell lines run exactly on the 30-pixel grid.
        if (!solid) {
            // The sample sits on the line between the first two columns, halfway down the first
            // row of cells, so that no horizontal line can be mistaken for it. For box 1 that is
            // (120, 15).
            const QRgb line = grid.pixel(bx + 30, by + 15);
            EXPECT_GT(qGreen(line), 60) << "cell line of box " << box;
        }
    }
}

TEST(Images, DigitsAreCentredAndDelReadsWide)
{
    for (int d = 1; d <= 9; ++d) {
        for (const auto& [suffix, size] :
             std::vector<std::pair<std::string, int>>{{"_WHITE", 30}, {"_GREEN", 30}, {"_BIG", 200}}) {
            const std::string name = "NB" + std::to_string(d) + suffix;
            const QRect ink = InkBox(Decoded(name));
            // Dividing by 2.0 keeps half pixels: ink 11 wide from 10 is centred at 15.5. The
            // tolerance grows with the image, 2 pixels at size 30 and about 13 at 200.
            const double cx = ink.left() + ink.width() / 2.0, cy = ink.top() + ink.height() / 2.0;
            EXPECT_NEAR(cx, size / 2.0, size / 15.0) << name;
            EXPECT_NEAR(cy, size / 2.0, size / 15.0) << name;
        }
    }
    const QRect del = InkBox(Decoded("NB99_WHITE"));
    EXPECT_GT(del.width(), del.height()) << "three letters side by side";

    const QImage wave = Decoded("WATERWAVE");
    EXPECT_EQ(wave.pixel(100, 100), wave.pixel(60, 140)) << "a flat disc";
    EXPECT_EQ(AlphaAt(wave, 0, 0), 0);
    EXPECT_GT(qGreen(wave.pixel(100, 100)), qRed(wave.pixel(100, 100)));
}

TEST(Images, CommandLabelsStandAboveTheirKeys)
{
    const QImage plate = Decoded("COMMAND_BTN_BK");
    // Left edges of the four keys, 52 apart. Each strip is 50 wide, so neighbouring strips do not
    // overlap and one label cannot count for two keys.
    for (int key : {12, 64, 116, 168}) {
        EXPECT_GT(WhitePixels(plate, QRect(key, 4, 50, 14)), 8) << "label above the key at " << key;
    }
}
