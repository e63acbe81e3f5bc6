#pragma once

#include <QString>
#include <functional>

// Where a service writes its log lines, one message a call. The application's
// log is one such sink; tests collect the lines instead. A sink handed to work
// on another thread must be callable from that thread.
using LogSink = std::function<void(const QString& text)>;
