#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

#include "importer/core/version_check.h"
#include "support/local_http_server.h"

// The version check pointed at a test's own server. The time-outs are long
// enough for a busy machine and short enough for the cases that wait them out.
namespace VersionSite {

inline const QByteArray kVersionPath = "/VersioneBruvallina.txt";
inline const QString kDownload = QStringLiteral("https://www.bruvallina.it/");
inline constexpr std::chrono::milliseconds kProbeTimeout{1000};
inline constexpr std::chrono::milliseconds kFetchTimeout{1500};
// Long enough for any time-out to have fired.
inline constexpr int kPastTimeoutsMs = 1800;

inline VersionCheckConfig pointedAt(const LocalHttpServer& server) {
    return VersionCheckConfig{server.url(QStringLiteral("/")), server.url(QString::fromLatin1(kVersionPath)), kDownload,
                              kProbeTimeout, kFetchTimeout};
}

}  // namespace VersionSite
