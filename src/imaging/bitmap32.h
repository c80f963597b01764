// SPDX-License-Identifier: GPL-3.0-or-later
// 32-bit bitmaps: premultiplied ARGB32, that is blue, green, red, alpha bytes
// in memory on this platform, rows from the top. Whoever makes one owns it.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/resource_store.h"

using Bitmap32 = QImage;

inline constexpr QImage::Format Bitmap32Format = QImage::Format_ARGB32_Premultiplied;

// A resource that exists but does not decode as a PNG image.
class EInvalidImage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Width x Height pixels, every byte 0 (transparent black). A size of 0 or
// less in either direction gives an empty (null) bitmap.
std::unique_ptr<Bitmap32> NewBitmap32(std::int32_t Width, std::int32_t Height);

// The PNG resource Name (any case) with colour premultiplied as
// (c x a + 255) div 256 and the image's own alpha; an image without alpha is
// opaque. Colour values are used as stored: no gamma or profile conversion.
// Throws EAssertion when there is no such resource, EInvalidImage when it
// does not decode.
std::unique_ptr<Bitmap32> LoadPngToBmp(const std::string& Name);

// A window's images: each loaded by LoadPngToBmp in the order given, and
// let go together.
struct NamedBitmap {
    std::unique_ptr<Bitmap32>& bitmap;
    const char* name;
};
void LoadPngsToBmps(std::initializer_list<NamedBitmap> bitmaps);
void ReleaseBitmaps(std::initializer_list<std::reference_wrapper<std::unique_ptr<Bitmap32>>> bitmaps);

// The same from PNG bytes in memory, which LoadPngToBmp decodes in place;
// Name only labels the EInvalidImage message.
std::unique_ptr<Bitmap32> DecodePngToBmp(resources::Bytes Bytes, const std::string& Name);

// The device pixel ratio LoadPngToBmp loads the images for, 1 until set.
// Above 1 it takes each image's double-size drawing, NAME@2x (NAME itself
// when there is none), and at a ratio other than 2 resamples it once to the
// image's size times the ratio. Such a bitmap is tagged with the ratio
// (devicePixelRatio), and its size in the windows' pixels is its pixel size
// divided by it. Set it before the windows load their images.
void SetBitmapPixelRatio(double Ratio);

// The resource Name loaded as LoadPngToBmp would at Ratio, whatever the
// ratio set (nothing is taken from the predecoding).
std::unique_ptr<Bitmap32> LoadPngToBmp(const std::string& Name, double Ratio);
// The resource LoadPngToBmp loaded Bitmap from (empty for any other bitmap).
std::string ResourceNameOf(const Bitmap32& Bitmap);
// Bitmap as drawn for Ratio: itself when it is drawn for that ratio or is
// no resource, otherwise its resource loaded for Ratio (kept for the next
// call). User-interface thread.
const Bitmap32& BitmapAtRatio(const Bitmap32& Bitmap, double Ratio);

// The size in device pixels of Size window pixels at Ratio: each edge at
// the nearest device pixel, as the window system places them.
QSize DevicePixelSize(QSize Size, double Ratio);

// The whole of Bitmap in window pixels: at the top-left corner, its pixel
// size divided by its devicePixelRatio.
QRect BitmapRect(const Bitmap32& Bitmap);

// Decodes these PNG resources on a thread of its own, ahead of the
// LoadPngToBmp calls that will ask for them (once per listed name, spelt as
// listed), so that the windows need not wait for all of them one by one.
// LoadPngToBmp takes a bitmap decoded there, or decodes one itself when the
// thread has not begun it; what it returns is the same either way, errors
// included. Decoded, when given, runs on that thread once it has been
// through the whole list (not when EndPredecoding stops it first).
// User-interface thread.
void PredecodePngs(std::vector<std::string> Names, std::function<void()> Decoded = {});
// Ends that: waits for the thread and frees what was not asked for.
void EndPredecoding();
