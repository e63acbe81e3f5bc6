#pragma once

#include <QString>

#include "shell/core/log_sink.h"

// The archive rebuild's decoder: the XML text of the invoice at that native
// path, or, for a file it refuses, "" or "IMPOSSIBILE CARICARE" (neither is a
// well-formed document). Shows nothing and touches no window, so the rebuild
// worker can call it on its own thread; it writes its lines to `log`.
QString convertiFatturaInStringa(const QString& nativePath, const LogSink& log);
