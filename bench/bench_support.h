#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <functional>

// What the benchmarks share: quiet logging, fixture files, timing.
namespace Bench {

// The log file is still written; only its copy for the terminal goes.
inline void dropDebugLog(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg)
        QTextStream(stderr) << message << '\n';
}

inline void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// One run, in seconds.
inline double seconds(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The best of several rounds, in seconds.
inline double best(int rounds, const std::function<void()>& run) {
    double fastest = 1e300;
    for (int i = 0; i < rounds; ++i)
        fastest = std::min(fastest, seconds(run));
    return fastest;
}

}  // namespace Bench
