// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding PNG bytes into a premultiplied bitmap, the path of every image
// the windows load. Beyond not crashing: bytes that do not decode give
// EInvalidImage and nothing else, and a decoded bitmap is a real 32-bit
// premultiplied one whose colour never exceeds its alpha.
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "imaging/bitmap32.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<Bitmap32> bitmap;
    try {
        bitmap = DecodePngToBmp(resources::Bytes(data, size), "FUZZ");
    } catch (const EInvalidImage&) {
        return 0;
    }
    FUZZ_CHECK(bitmap && !bitmap->isNull());
    FUZZ_CHECK(bitmap->format() == Bitmap32Format);
    FUZZ_CHECK(bitmap->width() > 0 && bitmap->height() > 0);
    for (int y = 0; y < bitmap->height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(bitmap->constScanLine(y));
        for (int x = 0; x < bitmap->width(); ++x) {
            const int a = qAlpha(line[x]);
            FUZZ_CHECK(qRed(line[x]) <= a && qGreen(line[x]) <= a && qBlue(line[x]) <= a);
        }
    }
    return 0;
}
