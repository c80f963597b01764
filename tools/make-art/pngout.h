// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Encodes an image as a minimal PNG: 8-bit RGBA (colour type 6), not
// interlaced, with only IHDR, IDAT and IEND. No gamma, colour profile, time
// or text chunk is written, so the same pixels always give the same bytes.
QByteArray encodePng(const QImage& image);

// Writes encodePng(image) to path, replacing the file only when its bytes
// change. Returns false when the file cannot be written.
bool writePng(const QImage& image, const QString& path);
