#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shell/app.h"
#include "support/test_main.h"

// The private folder of rendered pages. It is made once a run, on first use,
// so this test has a process of its own.
class TestTemporaryFolder : public QObject {
    Q_OBJECT

private slots:
    void aMissingTmpdirFallsBackToAnExistingFolder() {
        const QString missing = QDir::tempPath() + QStringLiteral("/bruvallina-cartella-sparita");
        QVERIFY(!QFileInfo::exists(missing));
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", missing.toLocal8Bit());
        const QString folder = App().temporaryFolder();
        qputenv("TMPDIR", before);

        QVERIFY(!folder.isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY2(QFileInfo(folder).absolutePath() != QStringLiteral("/"), qPrintable(folder));  // not at the root
        QVERIFY(!QFileInfo::exists(missing));  // nor is the missing folder made
        QFile page(folder + QStringLiteral("/fattura-1.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        QCOMPARE(App().temporaryFolder(), folder);  // one folder for the whole run
    }
};

BRUVALLINA_TEST_MAIN(TestTemporaryFolder)
#include "test_temporary_folder.moc"
