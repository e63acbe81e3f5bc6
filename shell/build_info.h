#pragma once

#include <QDateTime>

// Facts fixed when the program is built.
namespace BuildInfo {

int majorVersion();
int minorVersion();

// The moment of the build (honours SOURCE_DATE_EPOCH for reproducible builds).
// A fresh value on every call.
QDateTime buildDate();

// Where the resources folder lies, relative to the folder of the executable.
const char* resourcesFromBin();

}  // namespace BuildInfo
