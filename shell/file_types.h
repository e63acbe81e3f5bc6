#pragma once

#include <QString>
#include <QStringList>

// The file type offered by the open-invoice dialogs.
namespace FileAccettati {

struct FileType {
    QString Name;
    QString Extensions;  // separated by ";", without dots
    QString MacType, MacCreator, MimeType, ConformsTo;
    bool Imported = false;

    // The dialog's filter; it matches the extensions in any letter case.
    QString nameFilter() const;
};

void _Initialize();
const FileType& xml();

}  // namespace FileAccettati
