// SPDX-License-Identifier: GPL-3.0-or-later
#include "pngout.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

// The table is built on the first call and shared afterwards. Entry n is the CRC remainder of the
// single byte n, which lets crc32 take a whole byte per step.
const std::array<std::uint32_t, 256>& crcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // One round per bit, lowest bit first, with the bit-reversed CRC-32 polynomial. For n
            // = 128, seven shifts bring c to 1 and the eighth round gives 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// PNG readers expect this exact form: the register starts as all ones and is inverted at the end.
std::uint32_t crc32(const QByteArray& bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = crcTable()[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG stores its integers with the high byte first: 700 (0x2BC) becomes 00 00 02 BC on any
// machine.
void putBE32(QByteArray& out, std::uint32_t v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// The length field counts only data, while the checksum covers the type and the data. That is why
// both are joined in typed first. The type's closing NUL is not written.
void putChunk(QByteArray& out, const char type[5], const QByteArray& data)
{
    putBE32(out, std::uint32_t(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    out.append(typed);
    putBE32(out, crc32(typed));
}

// Picks the neighbour closest to a + b - c, where a is left, b above and c above left. Ties must
// go to a, then b, or readers would rebuild other pixels. With 10, 20, 12 the estimate is 18, the
// distances are 8, 2 and 6, and b wins.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Filters one row with each of the five PNG filters and keeps the one with the
// smallest sum of absolute values (the usual heuristic; it keeps files small).
void filterRow(const std::uint8_t* row, const std::uint8_t* prev, int bytes, QByteArray& out)
{
    // Bytes per RGBA pixel: looking back 4 bytes compares red with red, alpha with alpha.
    constexpr int bpp = 4;
    QByteArray best;
    long bestScore = -1;
    // The extra first byte holds the filter number, which a reader needs to undo the filter.
    QByteArray line(bytes + 1, '\0');
    for (int f = 0; f < 5; ++f) {
        line[0] = char(f);
        long score = 0;
        for (int i = 0; i < bytes; ++i) {
            const int x = row[i];
            // Neighbours outside the image count as 0, for the first pixel of a row and for the
            // whole first row. They come from the unfiltered rows.
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = prev ? prev[i] : 0;
            const int c = (prev && i >= bpp) ? prev[i - bpp] : 0;
            int v = 0;
            switch (f) {
            case 0: v = x; break;
            case 1: v = x - a; break;
            case 2: v = x - b; break;
            case 3: v = x - ((a + b) >> 1); break;
            default: v = x - paeth(a, b, c); break;
            }
            // Differences wrap modulo 256 and are scored as signed bytes: x = 5 with a = 8 gives
            // -3, stored as 253, which adds 3 to the score.
            const auto byte = std::uint8_t(v & 0xFF);
            line[i + 1] = char(byte);
            score += byte < 128 ? byte : 256 - byte;
        }
        // -1 means no candidate yet. The strict comparison lets the lowest filter number win a
        // tie, so the choice is repeatable.
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = line;
        }
    }
    out.append(best);
}

} // namespace

QByteArray encodePng(const QImage& image)
{
    // Straight (not premultiplied) alpha, and a transparent pixel is 0,0,0,0.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int w = rgba.width(), h = rgba.height();
    // This pass must finish before filtering starts, because each row is also read as the previous
    // row of the next one.
    for (int y = 0; y < h; ++y) {
        auto* p = rgba.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4)
            if (p[3] == 0) p[0] = p[1] = p[2] = 0;
    }

    QByteArray raw;
    raw.reserve((w * 4 + 1) * h);
    for (int y = 0; y < h; ++y) filterRow(rgba.constScanLine(y), y ? rgba.constScanLine(y - 1) : nullptr, w * 4, raw);

    // qCompress gives a zlib stream behind a 4-byte length of its own.
    const QByteArray idat = qCompress(raw, 9).mid(4);

    // The order of these fields is fixed by PNG: two 4-byte sizes and five single bytes, 13 in
    // total.
    QByteArray ihdr;
    putBE32(ihdr, std::uint32_t(w));
    putBE32(ihdr, std::uint32_t(h));
    ihdr.append(char(8)); // bit depth
    ihdr.append(char(6)); // colour type: RGBA
    ihdr.append(char(0)); // deflate
    ihdr.append(char(0)); // adaptive filtering
    ihdr.append(char(0)); // not interlaced

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", ihdr);
    putChunk(png, "IDAT", idat);
    putChunk(png, "IEND", QByteArray());
    return png;
}

bool writePng(const QImage& image, const QString& path)
{
    const QByteArray bytes = encodePng(image);
    {
        // The inner scope closes the old file before it is replaced. A missing or unreadable file
        // simply falls through to writing.
        QFile old(path);
        if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes) return true;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure leaves the
    // old file as it was. A failed write() also makes commit() return false, so its result needs
    // no check of its own.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}
