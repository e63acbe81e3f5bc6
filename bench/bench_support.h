#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <functional>

#include "shell/app.h"
#include "support/user_folders.h"

// What the benchmarks share: start-up, quiet logging, fixture files, timing.
namespace Bench {

// Before the application object: folders of the benchmark's own (the user's
// archive and log stay untouched), no screen, and the program's process switches.
inline void prepareProcess() {
    TestSupport::isolateUserFolders();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App::prepareProcess();
}

struct Counts {
    int count;
    int rounds;
};

// The two optional arguments, [count] [rounds]; anything but positive numbers
// stops the benchmark with its usage line.
inline Counts counts(const QStringList& args, int defaultCount, int defaultRounds, const char* usage) {
    const Counts given{args.size() > 1 ? args.at(1).toInt() : defaultCount,
                       args.size() > 2 ? args.at(2).toInt() : defaultRounds};
    if (given.count <= 0 || given.rounds <= 0)
        qFatal("%s", usage);
    return given;
}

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
