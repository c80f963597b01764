// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QString>

// One generated picture and the name it is stored under.
struct Picture {
    QString name; // resource name, capitals (file name without ".png")
    QImage image; // premultiplied ARGB32
};

// Every image the program loads, in the order of the resource table.
QList<Picture> drawImages();

// The program icon (the red eye on black) at size x size pixels.
QImage drawIcon(int size);

// The review sheet: the whole stage composed on a dark and on a light
// desktop, then every image and icon labelled on a checkerboard.
QImage drawContactSheet(const QList<Picture>& images, const QList<Picture>& icons);
