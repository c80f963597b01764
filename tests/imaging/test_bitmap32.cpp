// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <QColorSpace>

#include "imaging/bitmap32.h"
#include "platform/assertion.h"

namespace {

using Bgra = std::array<int, 4>; // bytes in memory: blue, green, red, alpha

Bgra BytesAt(const Bitmap32& bitmap, int x, int y)
{
    const uchar* p = bitmap.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(NewBitmap32, GivesPackedRowsOfZeroBytes)
{
    struct Case {
        int width, height;
        qsizetype bytes;
    };
    for (auto [width, height, bytes] :
         std::vector<Case>{{30, 30, 3600}, {1, 1, 4}, {3, 200, 2400}, {700, 505, 1414000}}) {
        {
            // Leave dirty memory behind for the allocator to hand out again.
            QImage dirty(width, height, QImage::Format_ARGB32_Premultiplied);
            dirty.fill(0xABCDEF12u);
        }
        const auto bitmap = NewBitmap32(width, height);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(bitmap->size(), QSize(width, height));
        EXPECT_EQ(bitmap->bytesPerLine(), width * 4);
        ASSERT_EQ(bitmap->sizeInBytes(), bytes) << width << "x" << height;
        const uchar* bits = bitmap->constBits();
        EXPECT_TRUE(std::all_of(bits, bits + bytes, [](uchar b) { return b == 0; })) << width << "x" << height;
    }
}

TEST(NewBitmap32, IsEmptyWithoutPixels)
{
    for (auto [width, height] : std::vector<std::pair<int, int>>{{0, 0}, {0, 5}, {5, 0}, {-1, 10}, {10, -7}}) {
        const auto bitmap = NewBitmap32(width, height);
        ASSERT_TRUE(bitmap);
        EXPECT_TRUE(bitmap->isNull()) << width << "x" << height;
    }
}

TEST(LoadPngToBmp, PremultipliesEachChannelAsCTimesAPlus255Div256)
{
    // SHADES and GAMMA_ONE hold the same pixels; GAMMA_ONE also carries a
    // gamma of 1.0 and wide-gamut primaries, which must not change a value.
    struct Case {
        const char* name;
        int x, y;
        int r, g, b, a;
        Bgra want;
    };
    const std::vector<Case> cases = {
        {"SHADES", 0, 0, 200, 200, 200, 128, {100, 100, 100, 128}},
        {"SHADES", 1, 0, 200, 200, 200, 255, {200, 200, 200, 255}}, // opaque keeps its colour
        {"SHADES", 2, 0, 100, 100, 100, 1, {1, 1, 1, 1}},           // Qt's own premultiply gives 0
        {"SHADES", 3, 0, 10, 20, 30, 0, {0, 0, 0, 0}},
        {"SHADES", 0, 1, 250, 100, 50, 255, {50, 100, 250, 255}}, // blue first in memory
        {"SHADES", 1, 1, 255, 255, 255, 254, {254, 254, 254, 254}},
        {"SHADES", 2, 1, 255, 128, 1, 2, {1, 1, 2, 2}},
        {"SHADES", 3, 1, 90, 180, 45, 200, {36, 141, 71, 200}},
        {"GAMMA_ONE", 0, 0, 200, 200, 200, 128, {100, 100, 100, 128}},
        {"GAMMA_ONE", 2, 0, 100, 100, 100, 1, {1, 1, 1, 1}},
        {"GAMMA_ONE", 3, 1, 90, 180, 45, 200, {36, 141, 71, 200}},
        {"OPAQUE_RGB", 0, 0, 250, 100, 50, -1, {50, 100, 250, 255}}, // no alpha channel: opaque
        {"OPAQUE_RGB", 1, 0, 0, 0, 0, -1, {0, 0, 0, 255}},
        {"PALETTE", 0, 0, 200, 200, 200, 128, {100, 100, 100, 128}},
        {"PALETTE", 1, 0, 250, 100, 50, 255, {50, 100, 250, 255}},
    };
    for (const Case& c : cases) {
        const auto bitmap = LoadPngToBmp(c.name);
        ASSERT_TRUE(bitmap);
        ASSERT_EQ(bitmap->format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_FALSE(bitmap->colorSpace().isValid()) << c.name;
        EXPECT_EQ(BytesAt(*bitmap, c.x, c.y), c.want)
            << c.name << " (" << c.x << "," << c.y << ") stored as " << c.r << "," << c.g << "," << c.b << "," << c.a;
    }
}

TEST(LoadPngToBmp, EveryColourValueAgainstEveryAlpha)
{
    // ALL_ALPHAS: pixel (x, y) is red x, green 255 - x, blue 7x mod 256, alpha y.
    const auto bitmap = LoadPngToBmp("ALL_ALPHAS");
    ASSERT_EQ(bitmap->size(), QSize(256, 256));
    int wrong = 0;
    for (int a = 0; a < 256; ++a) {
        for (int x = 0; x < 256; ++x) {
            const Bgra want = {((7 * x & 255) * a + 255) / 256, ((255 - x) * a + 255) / 256, (x * a + 255) / 256, a};
            const Bgra got = BytesAt(*bitmap, x, a);
            if (got != want && ++wrong <= 5) {
                ADD_FAILURE() << "colour " << x << " alpha " << a << ": red " << got[2] << ", want " << want[2];
            }
            if (got[0] > a || got[1] > a || got[2] > a) {
                ++wrong;
                ADD_FAILURE() << "a colour byte exceeds alpha " << a << " at colour " << x;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(LoadPngToBmp, FindsAResourceByAnyCase)
{
    for (const char* name : {"Fixture_Big", "fixture_big", "FIXTURE_BIG"}) {
        const auto bitmap = LoadPngToBmp(name);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->size(), QSize(200, 200)) << name;
        EXPECT_EQ(BytesAt(*bitmap, 199, 199), (Bgra{0, 160, 0, 255})) << name;
    }
}

TEST(LoadPngToBmp, AMissingNameAssertsWithTheNameAsPassed)
{
    for (const std::string name : {"NOPE", "Nb10_big", ""}) {
        try {
            LoadPngToBmp(name);
            ADD_FAILURE() << "no assertion for '" << name << "'";
        } catch (const EAssertion& e) {
            EXPECT_EQ(std::string(e.what()), "LoadPngToBmp: La ressource " + name + " n'existe pas");
            EXPECT_EQ(e.Unit(), "LayeredImage");
        }
    }
}

TEST(LoadPngToBmp, ADamagedImageReachesTheCallerAsAnError)
{
    // Not a PNG, no bytes at all, cut inside the image data, a corrupt
    // chunk checksum, and half of a larger image.
    for (const std::string name : {"NOT_PNG", "EMPTY", "TRUNCATED", "BAD_CRC", "SHORT_DATA"}) {
        try {
            LoadPngToBmp(name);
            ADD_FAILURE() << name << " loaded";
        } catch (const EAssertion& e) {
            ADD_FAILURE() << name << " is there, yet: " << e.what();
        } catch (const EInvalidImage& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

// Decoded ahead on another thread or not, a load gives the same pixels and
// the same errors; a name listed twice serves two loads, and one not listed
// is decoded as usual.
TEST(PredecodePngs, LoadsGiveWhatTheyGiveWithout)
{
    const std::vector<std::string> listed = {"FIXTURE_BIG", "SHADES",     "NOPE",   "BAD_CRC",
                                             "SHADES",      "ALL_ALPHAS", "PALETTE"};
    const std::vector<std::string> asked = {"FIXTURE_BIG", "SHADES",     "NOPE",   "BAD_CRC",
                                            "SHADES",      "OPAQUE_RGB", "PALETTE"};
    // What each load gives: its pixels, or its error's message.
    const auto load = [](const std::string& name) -> std::string {
        try {
            const auto bitmap = LoadPngToBmp(name);
            EXPECT_EQ(bitmap->format(), Bitmap32Format) << name;
            return std::to_string(bitmap->width()) + "x" + std::to_string(bitmap->height()) + ":" +
                   std::string(reinterpret_cast<const char*>(bitmap->constBits()), bitmap->sizeInBytes());
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    };
    std::vector<std::string> plain;
    for (const std::string& name : asked) {
        plain.push_back(load(name));
    }
    for (int round = 0; round < 3; ++round) { // the thread is ahead of or behind the loads
        PredecodePngs(listed);
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(load(asked[i]), plain[i]) << asked[i] << ", round " << round;
        }
        EndPredecoding(); // frees ALL_ALPHAS, never asked
    }
    EXPECT_EQ(load("SHADES"), plain[1]) << "after the end";
}

// What follows the decoding runs once the thread has been through the list,
// off the user-interface thread; a list stopped halfway never gets there.
TEST(PredecodePngs, DecodedRunsOnceTheWholeListIsThrough)
{
    std::atomic<int> runs{0};
    std::promise<std::thread::id> ran_on;
    PredecodePngs({"FIXTURE_BIG", "SHADES", "NOPE"}, [&] {
        ++runs;
        ran_on.set_value(std::this_thread::get_id());
    });
    EXPECT_FALSE(LoadPngToBmp("SHADES")->isNull());
    auto decoded = ran_on.get_future();
    ASSERT_EQ(decoded.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    EXPECT_NE(decoded.get(), std::this_thread::get_id());
    EndPredecoding();
    EXPECT_EQ(runs.load(), 1);

    runs = 0;
    PredecodePngs(std::vector<std::string>(500, "FIXTURE_BIG"), [&] { ++runs; });
    EndPredecoding();
    EXPECT_EQ(runs.load(), 0) << "stopped before the end of the list";
}
