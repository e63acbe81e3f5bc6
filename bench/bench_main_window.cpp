// Start-up to the main window's first paint with the manual loaded, then the
// time from "file chosen" to the view's loadFinished for a typical invoice
// (plain and signed) and for one of about 2 MB.
//
//   bench_main_window [rounds, default 20]

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "shell/app.h"
#include "shell/file_types.h"
#include "support/invoice_fixtures.h"
#include "support/user_folders.h"
#include "viewer/html_viewer.h"
#include "viewer/main_window.h"

namespace {

// Notes that the object it filters has been sent a paint event. The flag is never cleared, so one
// instance serves one wait.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        // False passes the event on, so the window still paints itself.
        return false;
    }
};

// Returns the path, so that a fixture can be written inside the initialiser of the case table.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    Bench::write(path, bytes);
    return path;
}

// Median milliseconds from the call to the page's loadFinished.
double timeToShown(const QString& path, int rounds) {
    class mainWindow& window = mainWindow();
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        // Made anew each round and before the load starts: its count begins at zero, and a signal
        // sent early is still recorded.
        QSignalSpy shown(window.HTMLVisore, &QWebEngineView::loadFinished);
        QElapsedTimer timer;
        timer.start();
        window.CaricaSingolaFatturaConFolderitem(path);
        // Runs the event loop until the signal comes, for 30 seconds at most.
        if (!shown.wait(30000))
            qFatal("the page of %s never finished loading", qPrintable(path));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With an even number of rounds this is the upper of the two middle values: for 20 rounds,
    // index 10, the eleventh smallest.
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    // atoi gives 0 for text that is not a number, and max raises that to one round, as the median
    // needs at least one time.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    TestSupport::isolateUserFolders();
    qInstallMessageHandler(Bench::dropDebugLog);
    App::prepareProcess();
    FileAccettati::_Initialize();
    class App app(argc, argv);
    app.Event_Open();

    FirstPaint paint;
    class mainWindow& window = mainWindow();
    window.installEventFilter(&paint);
    QSignalSpy manual(window.HTMLVisore, &QWebEngineView::loadFinished);
    // The paint and the end of the page load can come in either order, so the loop waits for both.
    while (!paint.painted || manual.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("start to first paint, manual shown: %8.1f ms\n", double(sinceStart.nsecsElapsed()) / 1e6);

    QTemporaryDir dir;
    Fixtures::Invoice typical;
    typical.lines = 12;
    const QByteArray plain = Fixtures::invoice(typical);
    Fixtures::Invoice large;
    large.lines = 8600;  // about 2 MB of XML
    const QByteArray big = Fixtures::invoice(large);

    // For the signed case bytes is the size of the XML inside, not of the envelope file.
    const struct {
        const char* name;
        QString path;
        qsizetype bytes;
    } cases[] = {
        {"typical invoice, plain XML", write(dir, QStringLiteral("tipica.xml"), plain), plain.size()},
        {"typical invoice, DER envelope", write(dir, QStringLiteral("tipica.xml.p7m"), Fixtures::signedDer(plain)),
         plain.size()},
        {"large invoice, plain XML", write(dir, QStringLiteral("grande.xml"), big), big.size()},
    };
    for (const auto& c : cases)
        std::printf("%-32s %8.1f ms  (%lld bytes of XML, median of %d)\n", c.name, timeToShown(c.path, rounds),
                    static_cast<long long>(c.bytes), rounds);
    return 0;
}
