#pragma once

#include <QDir>
#include <QStringList>

namespace TestSupport {

// The paths of the tax agency's example invoices, by name; none where they are
// not on this machine (the tests that use them then skip).
inline QStringList officialSamples() {
    const QDir samples(QStringLiteral(BRUVALLINA_SAMPLES));
    QStringList paths;
    for (const QString& name : samples.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        paths << samples.filePath(name);
    return paths;
}

}  // namespace TestSupport
