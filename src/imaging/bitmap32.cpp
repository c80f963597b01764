#include "bitmap32.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImageReader>
#include <new>

#include "assertion.h"
#include "resource_store.h"

std::unique_ptr<Bitmap32> NewBitmap32(std::int32_t Width, std::int32_t Height)
{
    if (Width <= 0 || Height <= 0) {
        return std::make_unique<Bitmap32>();
    }
    auto bitmap = std::make_unique<Bitmap32>(Width, Height, Bitmap32Format);
    if (bitmap->isNull()) {
        throw std::bad_alloc(); // QImage reports a failed allocation as a null image
    }
    bitmap->fill(0);
    return bitmap;
}

namespace {

// Straight 8-bit RGBA exactly as stored in the file.
QImage DecodePng(const resources::Bytes& bytes, const std::string& name)
{
    // A raw view: the decoder reads the bytes in the executable in place.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false); // PNG or nothing
    reader.setAutoTransform(false);         // pixels as stored
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        throw EInvalidImage("LoadPngToBmp: " + name + ": " + reader.errorString().toStdString());
    }
    // Qt never converts while reading; it only tags the image with the file's
    // gAMA/cHRM/sRGB/iCCP colour space. Drop the tag so that no later
    // conversion applies it either.
    image.setColorSpace(QColorSpace());
    if (image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    }
    return image;
}

} // namespace

std::unique_ptr<Bitmap32> LoadPngToBmp(const std::string& Name)
{
    const auto bytes = resources::Find(Name);
    if (!bytes) {
        Assert("LoadPngToBmp: La ressource " + Name + " n'existe pas", "LayeredImage");
    }
    return DecodePngToBmp(*bytes, Name);
}

std::unique_ptr<Bitmap32> DecodePngToBmp(resources::Bytes Bytes, const std::string& Name)
{
    const QImage image = DecodePng(Bytes, Name);
    auto bitmap = NewBitmap32(image.width(), image.height());
    // Blended over transparent black, each colour channel becomes
    // (c x a + 255) div 256; the alpha is the image's own. Qt's premultiply
    // rounds differently (100 at alpha 1 would give 0, not 1).
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(bitmap->scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const unsigned a = qAlpha(in[x]);
            const auto mul = [a](unsigned c) { return (c * a + 255) >> 8; };
            out[x] = qRgba(mul(qRed(in[x])), mul(qGreen(in[x])), mul(qBlue(in[x])), a);
        }
    }
    return bitmap;
}
