// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/bitmap32.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "platform/assertion.h"
#include "platform/resource_store.h"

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

std::atomic<double> bitmap_ratio{1.0};

// The text key naming a loaded bitmap's resource.
const QString kResourceKey = QStringLiteral("Vantrel-Resource");

// The resource drawn for ratio.
std::string SourceName(const std::string& name, double ratio)
{
    if (ratio == 1.0) {
        return name;
    }
    std::string twice = name + "@2x";
    return resources::Find(twice) ? twice : name;
}

// A bitmap decoded from source tagged, and when needed resampled, for
// ratio; named after its resource.
std::unique_ptr<Bitmap32> ForRatio(std::unique_ptr<Bitmap32> bitmap, const std::string& name, const std::string& source,
                                   double ratio)
{
    if (!bitmap->isNull()) {
        bitmap->setText(kResourceKey, QString::fromStdString(name));
    }
    if (ratio == 1.0 || bitmap->isNull()) {
        return bitmap;
    }
    const double drawn_at = source == name ? 1.0 : 2.0;
    if (ratio != drawn_at) {
        const QSize own(qRound(bitmap->width() / drawn_at), qRound(bitmap->height() / drawn_at));
        // Once, with an area filter: every later draw copies pixel for pixel.
        *bitmap = bitmap->scaled(DevicePixelSize(own, ratio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(Bitmap32Format);
    }
    bitmap->setDevicePixelRatio(ratio);
    return bitmap;
}

// Straight 8-bit RGBA exactly as stored in the file.
QImage DecodePng(const resources::Bytes& bytes, const std::string& name)
{
    // A raw view: the decoder reads the bytes in the executable in place.
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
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

// Images decoded ahead on a thread of their own.
class Predecoder {
public:
    ~Predecoder() { Stop(); }

    void Start(std::vector<std::string> names, std::function<void()> decoded)
    {
        Stop();
        std::lock_guard guard(lock_);
        for (std::string& name : names) {
            entries_.push_back({std::move(name), State::Waiting, nullptr});
        }
        thread_ = std::thread([this, decoded = std::move(decoded)] {
            if (Run() && decoded) {
                decoded();
            }
        });
    }

    void Stop()
    {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
            for (Entry& entry : entries_) {
                if (entry.state == State::Waiting) {
                    entry.state = State::Taken;
                }
            }
        }
        if (thread_.joinable()) {
            thread_.join();
        }
        entries_.clear();
        stopping_ = false;
    }

    // The bitmap decoded for Name, or null when the caller must decode it
    // (not listed, not begun, or it did not decode: the caller then meets
    // the same error itself).
    std::unique_ptr<Bitmap32> Take(const std::string& name)
    {
        std::unique_lock guard(lock_);
        for (Entry& entry : entries_) {
            if (entry.name != name || entry.state == State::Taken) {
                continue;
            }
            if (entry.state == State::Waiting) {
                entry.state = State::Taken;
                return nullptr;
            }
            done_.wait(guard, [&] { return entry.state == State::Done; });
            entry.state = State::Taken;
            return std::move(entry.bitmap);
        }
        return nullptr;
    }

private:
    enum class State { Waiting, Decoding, Done, Taken };
    struct Entry {
        std::string name;
        State state;
        std::unique_ptr<Bitmap32> bitmap;
    };

    // True when the whole list was gone through, false when stopped.
    bool Run()
    {
        std::unique_lock guard(lock_);
        for (Entry& entry : entries_) { // the list does not change while this runs
            if (stopping_) {
                return false;
            }
            if (entry.state != State::Waiting) {
                continue;
            }
            entry.state = State::Decoding;
            guard.unlock();
            std::unique_ptr<Bitmap32> bitmap;
            try {
                if (const auto bytes = resources::Find(entry.name)) {
                    bitmap = DecodePngToBmp(*bytes, entry.name);
                }
            } catch (...) {
                bitmap.reset();
            }
            guard.lock();
            entry.bitmap = std::move(bitmap);
            entry.state = State::Done;
            done_.notify_all();
        }
        return !stopping_;
    }

    std::mutex lock_;
    std::condition_variable done_;
    std::vector<Entry> entries_;
    std::thread thread_;
    bool stopping_ = false; // Stop has begun
};

Predecoder& ThePredecoder()
{
    static Predecoder predecoder;
    return predecoder;
}

} // namespace

void SetBitmapPixelRatio(double Ratio)
{
    bitmap_ratio.store(Ratio > 0 ? Ratio : 1.0);
}

QSize DevicePixelSize(QSize Size, double Ratio)
{
    return {qRound(Size.width() * Ratio), qRound(Size.height() * Ratio)};
}

QRect BitmapRect(const Bitmap32& Bitmap)
{
    const double ratio = Bitmap.devicePixelRatio();
    if (ratio == 1.0) {
        return {0, 0, Bitmap.width(), Bitmap.height()};
    }
    return {0, 0, qRound(Bitmap.width() / ratio), qRound(Bitmap.height() / ratio)};
}

void PredecodePngs(std::vector<std::string> Names, std::function<void()> Decoded)
{
    for (std::string& name : Names) {
        name = SourceName(name, bitmap_ratio.load());
    }
    ThePredecoder().Start(std::move(Names), std::move(Decoded));
}

void EndPredecoding()
{
    ThePredecoder().Stop();
}

std::unique_ptr<Bitmap32> LoadPngToBmp(const std::string& Name)
{
    const double ratio = bitmap_ratio.load();
    const std::string source = SourceName(Name, ratio);
    if (auto bitmap = ThePredecoder().Take(source)) {
        return ForRatio(std::move(bitmap), Name, source, ratio);
    }
    return LoadPngToBmp(Name, ratio);
}

std::unique_ptr<Bitmap32> LoadPngToBmp(const std::string& Name, double Ratio)
{
    const std::string source = SourceName(Name, Ratio);
    const auto bytes = resources::Find(source);
    if (!bytes) {
        Assert("LoadPngToBmp: La ressource " + Name + " n'existe pas", "LayeredImage");
    }
    return ForRatio(DecodePngToBmp(*bytes, source), Name, source, Ratio);
}

std::string ResourceNameOf(const Bitmap32& Bitmap)
{
    return Bitmap.text(kResourceKey).toStdString();
}

const Bitmap32& BitmapAtRatio(const Bitmap32& Bitmap, double Ratio)
{
    if (Bitmap.devicePixelRatio() == Ratio) {
        return Bitmap;
    }
    const std::string name = ResourceNameOf(Bitmap);
    if (name.empty()) {
        return Bitmap;
    }
    // Every resource a window draws, once per ratio it meets.
    static std::map<std::pair<std::string, double>, std::unique_ptr<Bitmap32>> loaded;
    std::unique_ptr<Bitmap32>& again = loaded[{name, Ratio}];
    if (!again) {
        again = LoadPngToBmp(name, Ratio);
    }
    return *again;
}

void LoadPngsToBmps(std::initializer_list<NamedBitmap> bitmaps)
{
    for (const NamedBitmap& named : bitmaps) {
        named.bitmap = LoadPngToBmp(named.name);
    }
}

void ReleaseBitmaps(std::initializer_list<std::reference_wrapper<std::unique_ptr<Bitmap32>>> bitmaps)
{
    for (std::unique_ptr<Bitmap32>& bitmap : bitmaps) {
        bitmap.reset();
    }
}

std::unique_ptr<Bitmap32> DecodePngToBmp(resources::Bytes Bytes, const std::string& Name)
{
    // Premultiplied in place: the decoded pixels become the bitmap's, with
    // no second copy held while it is made. Like any bitmap made here it
    // keeps nothing of the file but its pixels: no resolution, offset or
    // texts (which only a copy can drop).
    auto bitmap = std::make_unique<Bitmap32>(DecodePng(Bytes, Name));
    if (!bitmap->textKeys().isEmpty()) {
        auto bare = NewBitmap32(bitmap->width(), bitmap->height());
        bare->reinterpretAsFormat(QImage::Format_ARGB32);
        std::copy_n(bitmap->constBits(), bitmap->sizeInBytes(), bare->bits());
        bitmap = std::move(bare);
    }
    const QImage fresh(1, 1, Bitmap32Format);
    bitmap->setDotsPerMeterX(fresh.dotsPerMeterX());
    bitmap->setDotsPerMeterY(fresh.dotsPerMeterY());
    bitmap->setOffset(QPoint());
    // Blended over transparent black, each colour channel becomes
    // (c x a + 255) div 256; the alpha is the image's own. Qt's premultiply
    // rounds differently (100 at alpha 1 would give 0, not 1).
    const int width = bitmap->width();
    for (int y = 0; y < bitmap->height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bitmap->scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb in = row[x];
            const unsigned a = qAlpha(in);
            const auto mul = [a](unsigned c) { return (c * a + 255) >> 8; };
            row[x] = qRgba(mul(qRed(in)), mul(qGreen(in)), mul(qBlue(in)), a);
        }
    }
    // The same pixels, now read as premultiplied: no conversion is made.
    bitmap->reinterpretAsFormat(Bitmap32Format);
    return bitmap;
}
