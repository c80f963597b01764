// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel-make-art: draws the program's images and icon and writes them as
// PNG files, byte for byte the same on every run.
//
//   vantrel-make-art --out resources/images --icons resources/icons \
//                    --sheet docs/contact-sheet.png
//
// Every image is drawn twice: <NAME>.png at its own size and <NAME>@2x.png
// at twice that, for screens of twice the pixel density (Qt's naming).

#include "artkit.h"
#include "artwork.h"
#include "pngout.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Returns 1 so that a caller can print the message and leave in one statement, as in return
// fail(...). The writeAll lambda passes the same 1 up to main as the exit code.
int fail(const QString& message)
{
    std::fprintf(stderr, "vantrel-make-art: %s\n", qPrintable(message));
    return 1;
}

// mkpath creates missing parent folders too, and also returns true when the folder already exists,
// so repeated runs pass.
bool ensureDir(const QString& dir)
{
    return QDir().mkpath(dir);
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor reads QT_QPA_PLATFORM, so the default has to be in place before this line. A
    // value already set in the environment wins.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-make-art"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Draws Vantrel's images and icon."));
    cli.addHelpOption();
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Folder for the images (<NAME>.png)."),
                                    QStringLiteral("dir"));
    const QCommandLineOption iconsOpt(QStringLiteral("icons"), QStringLiteral("Folder for the icon (vantrel-<N>.png)."),
                                      QStringLiteral("dir"));
    const QCommandLineOption sheetOpt(QStringLiteral("sheet"), QStringLiteral("Write the contact sheet to this file."),
                                      QStringLiteral("file"));
    const QCommandLineOption fontsOpt(QStringLiteral("fonts"), QStringLiteral("Folder of the DejaVu TTF files."),
                                      QStringLiteral("dir"), QStringLiteral(VANTREL_ART_FONT_DIR));
    cli.addOptions({outOpt, iconsOpt, sheetOpt, fontsOpt});
    // Ends the process itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    cli.process(app);

    if (!cli.isSet(outOpt) && !cli.isSet(iconsOpt) && !cli.isSet(sheetOpt))
        return fail(QStringLiteral("nothing to do: give --out, --icons and/or --sheet"));

    QString error;
    // Fonts must load before the first drawing call. A failure here ends the run before any file
    // is touched.
    if (!art::loadFonts(cli.value(fontsOpt), &error))
        return fail(error + QStringLiteral(" (install fonts-dejavu-core)"));

    const QList<Picture> images = drawImages();
    // The scale is shared state that drawImages() picks up without a parameter. It goes back to 1
    // straight after, because the icons and the contact sheet are drawn later.
    art::setScale(2);
    QList<Picture> images2x = drawImages();
    art::setScale(1);
    for (Picture& pic : images2x) pic.name += QStringLiteral("@2x");
    QList<Picture> icons;
    for (int size : {16, 32, 48, 64, 128}) icons.append({QStringLiteral("vantrel-%1").arg(size), drawIcon(size)});

    // Gives 0 on success or the 1 from fail(). It stops at the first error, leaving the files
    // already written in place.
    auto writeAll = [](const QList<Picture>& pictures, const QString& dir) {
        if (!ensureDir(dir)) return fail(QStringLiteral("cannot create %1").arg(dir));
        for (const Picture& pic : pictures) {
            const QString path = QDir(dir).filePath(pic.name + QStringLiteral(".png"));
            if (!writePng(pic.image, path)) return fail(QStringLiteral("cannot write %1").arg(path));
        }
        std::printf("%lld images in %s\n", static_cast<long long>(pictures.size()),
                    qPrintable(QDir::toNativeSeparators(dir)));
        return 0;
    };

    // A nonzero rc leaves main at once, so a failure here also skips the icons and the sheet.
    if (cli.isSet(outOpt))
        if (int rc = writeAll(images + images2x, cli.value(outOpt))) return rc;
    if (cli.isSet(iconsOpt))
        if (int rc = writeAll(icons, cli.value(iconsOpt))) return rc;
    if (cli.isSet(sheetOpt)) {
        const QString path = cli.value(sheetOpt);
        // absolutePath() turns a bare name such as sheet.png into the current folder, so mkpath
        // never gets an empty path.
        if (!ensureDir(QFileInfo(path).absolutePath()))
            return fail(QStringLiteral("cannot create the folder of %1").arg(path));
        if (!writePng(drawContactSheet(images, icons), path)) return fail(QStringLiteral("cannot write %1").arg(path));
        std::printf("contact sheet %s\n", qPrintable(QDir::toNativeSeparators(path)));
    }
    return 0;
}
