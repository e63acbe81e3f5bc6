/*
 * Reads the three built-in stylesheets from the resources folder and hands out their bytes:
 * named() turns a pop-up name into a Kind, and text() returns the cached file for that Kind.
 */
#include "shell/core/stylesheets.h"

#include <QFile>

#include "shell/core/paths.h"

namespace Stylesheets {

namespace {

QByteArray read(const QString& name) {
    QFile file(Paths::resource(QStringLiteral("xsl/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The static locals live until the program ends, so the returned reference stays valid; the empty
// result for a missing file is kept too.
const QByteArray& text(Kind kind) {
    // Each read on its first use only.
    switch (kind) {
    case Kind::Ministeriale: {
        static const QByteArray ministeriale = read(QStringLiteral("ministeriale.xsl"));
        return ministeriale;
    }
    case Kind::AssoSoftware: {
        static const QByteArray assoSoftware = read(QStringLiteral("assosoftware.xsl"));
        return assoSoftware;
    }
    case Kind::Standard:
        break;
    }
    static const QByteArray standard = read(QStringLiteral("standard.xsl"));
    return standard;
}

Kind named(const QString& name) {
    if (name == u"Ministeriale")
        return Kind::Ministeriale;
    if (name == u"AssoSoftware")
        return Kind::AssoSoftware;
    return Kind::Standard;
}

}  // namespace Stylesheets
