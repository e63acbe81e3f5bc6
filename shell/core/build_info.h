#pragma once

#include <QDateTime>

// Facts fixed when the program is built.
namespace BuildInfo {

int majorVersion();
int minorVersion();

// The day of the build (UTC, honouring SOURCE_DATE_EPOCH for reproducible
// builds), at midnight. A fresh value on every call.
QDateTime buildDate();

// Where the resources folder lies, relative to the folder of the executable.
const char* resourcesFromBin();

}  // namespace BuildInfo
