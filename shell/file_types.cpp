/*
 * Holds the one file type the open dialogs offer, filled by _Initialize() and read through xml();
 * until that call its name and extensions are empty.
 */
#include "shell/file_types.h"

namespace FileAccettati {

namespace {
FileType g_pxml;
}

void _Initialize() {
    g_pxml = FileType();
    g_pxml.Name = QStringLiteral("XML");
    g_pxml.Extensions = QStringLiteral("xml;p7m");
    g_pxml.Imported = true;
}

const FileType& xml() { return g_pxml; }

QString FileType::nameFilter() const {
    // Names on Linux are case-sensitive; files saved on Windows often end in ".XML".
    QStringList patterns;
    for (const QString& extension : Extensions.split(u';', Qt::SkipEmptyParts)) {
        QString pattern = QStringLiteral("*.");
        // A digit has no case and stays as it is: "p7m" becomes "*.[pP]7[mM]".
        for (const QChar c : extension)
            pattern += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
        patterns << pattern;
    }
    return QStringLiteral("%1 (%2)").arg(Name, patterns.join(u' '));
}

}  // namespace FileAccettati
