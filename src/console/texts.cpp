// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/texts.h"

#include <QList>
#include <map>
#include <string>

#include "platform/assertion.h"
#include "platform/resource_store.h"

namespace {

// Looks up console texts by key in a map parsed from the "strings" resource on first use; the
// two-argument overload goes through the plain lookup, so an unknown key fails alike in both.
const char* const kUnit = "Texts";

std::map<std::string, QString, std::less<>> Load()
{
    const auto bytes = resources::Find("strings");
    if (!bytes) {
        Assert("Text : La ressource STRINGS n'existe pas", kUnit);
    }
    const QString table =
        QString::fromUtf8(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    std::map<std::string, QString, std::less<>> texts;
    for (QStringView line : QStringView(table).split(u'\n')) {
        if (line.endsWith(u'\r')) {
            line.chop(1); // a table saved with CR LF line ends
        }
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const qsizetype tab = line.indexOf(u'\t');
        // -1 means no tab and 0 an empty key; either way the line is skipped silently.
        if (tab <= 0) {
            continue;
        }
        QString text = line.mid(tab + 1).toString();
        text.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
        // emplace keeps the first entry, so later lines repeating a key are ignored.
        texts.emplace(line.left(tab).toString().toStdString(), std::move(text));
    }
    return texts;
}

} // namespace

QString Text(std::string_view key)
{
    // If Load throws, the static stays uninitialised and the next call loads again.
    static const auto texts = Load();
    const auto found = texts.find(key);
    if (found == texts.end()) {
        Assert("Text : La chaîne " + std::string(key) + " n'existe pas", kUnit);
    }
    return found->second;
}

QString Text(std::string_view key, const QString& value)
{
    QString text = Text(key);
    // %s is sought before %d wherever they stand, and one match is replaced: "%d of %s" with 5
    // gives "%d of 5".
    for (const QString& placeholder : {QStringLiteral("%s"), QStringLiteral("%d")}) {
        const qsizetype at = text.indexOf(placeholder);
        if (at >= 0) {
            return text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}
