#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "importer/core/converti_fattura.h"
#include "shell/core/paths.h"
#include "support/invoice_fixtures.h"
#include "support/log_lines.h"
#include "support/test_main.h"
#include "viewer/decoding/xml.h"
#include "viewer/decoding_cases.h"
#include "viewer/invoice_display.h"

using namespace DecodingCases;

namespace {

// What the window and the log saw, in order: "log ...", "labels NAME | EXT",
// "clear", "manual", "box HEADLINE | LOCATION | TEXT | KIND".
// The rebuild logs from its worker thread too.
QStringList g_timeline;
QMutex g_timelineMutex;
QtMessageHandler g_previousHandler = nullptr;

void record(const QString& entry) {
    QMutexLocker lock(&g_timelineMutex);
    g_timeline << entry;
}

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg)  // the log's copy for the debug log
        record(QStringLiteral("log ") + message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

class FakeWindow : public InvoiceDisplay {
public:
    QString filename, filetype;
    // Set to have the type label show something else than what it was given.
    std::optional<QString> shownType;

    void setFileLabels(const QString& name, const QString& extension) override {
        filename = name;
        filetype = extension;
        record(labels(name, extension));
    }
    QString fileTypeLabel() const override { return shownType.value_or(filetype); }
    void clearFileLabels() override {
        filename.clear();
        filetype.clear();
        record(QStringLiteral("clear"));
    }
    void mostraManuale() override { record(QStringLiteral("manual")); }
    void mostraBox(const QString& cosa, const QString& dove, const QString& spiega, qint32 tipo) override {
        record(box(cosa, dove, spiega, tipo));
    }
};

}  // namespace

// The view's side of the decoding: what a window shows and logs for each file,
// through the application's log (which the rebuild's worker writes to as well).
class TestInvoiceDisplay : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString place(const QString& name, Entry entry, const QByteArray& bytes) {
        return DecodingCases::place(QDir(m_dir->path()), name, entry, bytes);
    }

private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(recordMessage); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    void init() {
        QFile::remove(Paths::logFile());
        m_dir = std::make_unique<QTemporaryDir>();
        g_timeline.clear();
    }

    void noFile() {
        FakeWindow window;
        const DecodedInvoice shown = caricaSingolaFattura(window, std::nullopt);
        QCOMPARE(shown.outcome, DecodeOutcome::NoFile);
        QVERIFY(!shown.document);
        QCOMPARE(g_timeline,
                 QStringList{box(
                     QStringLiteral("Eccezione sollevata!"),
                     QStringLiteral("Locazione: mainWindow.caricaSingolaFatturaConFolderItem"),
                     QStringLiteral("L'utente ha deliberatamente scelto di uscire dalla finestra di selezione"), 2)});
        QCOMPARE(TestSupport::logFileLines(), QStringList());
    }

    void everyOutcome_data() { addEveryOutcomeRows(); }
    void everyOutcome() {
        QFETCH(QString, name);
        QFETCH(Entry, entry);
        QFETCH(QByteArray, bytes);
        QFETCH(DecodeOutcome, outcome);
        QFETCH(QStringList, view);
        QFETCH(QStringList, rebuildLog);

        const QString path = place(name, entry, bytes);
        FakeWindow window;
        const DecodedInvoice shown = caricaSingolaFattura(window, path);
        QCOMPARE(shown.outcome, outcome);
        compareLines(g_timeline, view);
        const bool invoice = isInvoice(outcome);
        QCOMPARE(bool(shown.document), invoice);

        // The rebuild on the application's log after it.
        convertiFatturaInStringa(path, App().logSink());

        // What went to the debug log went to the log file, in the same order.
        compareLines(TestSupport::logFileLines(), logEntries(view) + rebuildLog);
    }

    void branchFollowsTheTypeLabel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<DecodeOutcome>("outcome");
        const QByteArray invoice = Fixtures::invoice();
        QTest::newRow("shown as xml") << QStringLiteral("fattura.p7m") << invoice << QStringLiteral("xml")
                                      << DecodeOutcome::XmlInvoice;
        QTest::newRow("shown as p7m") << QStringLiteral("fattura.xml") << Fixtures::signedDer(invoice)
                                      << QStringLiteral("p7m") << DecodeOutcome::EnvelopeInvoice;
    }
    void branchFollowsTheTypeLabel() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(DecodeOutcome, outcome);
        FakeWindow window;
        window.shownType = shown;
        QCOMPARE(caricaSingolaFattura(window, place(name, Entry::File, bytes)).outcome, outcome);
    }

    void rebuildRunsOnAWorkerThread() {
        // The rebuild's decoder, as its worker will call it, beside the view.
        const QString path = place(QStringLiteral("fattura.p7m"), Entry::File,
                                   Fixtures::base64(Fixtures::signedDer(Fixtures::invoice()), 76, "\r\n"));
        QString rebuilt;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (int i = 0; i < 50; ++i)
                rebuilt = convertiFatturaInStringa(path, App().logSink());
        }));
        worker->start();
        for (int i = 0; i < 50; ++i) {
            FakeWindow window;
            QCOMPARE(caricaSingolaFattura(window, path).outcome, DecodeOutcome::EnvelopeInvoice);
        }
        QVERIFY(worker->wait(60000));
        XmlDocument again;
        again.LoadXml(rebuilt);
        QCOMPARE(again.DocumentElement().Name(), QStringLiteral("FatturaElettronica"));
        // Whole lines only, never two mixed.
        for (const QString& line : TestSupport::logFileLines())
            QVERIFY2(line.startsWith(kRebuild) || line.startsWith(u"mainWindow.caricaSingolaFattura"),
                     qPrintable(line));
    }
};

BRUVALLINA_TEST_MAIN(TestInvoiceDisplay)
#include "test_invoice_display.moc"
