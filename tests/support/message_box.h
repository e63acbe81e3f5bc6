#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTest>

#include "shell/message_window.h"
#include "support/log_lines.h"

// What the message window shows, for assertions.
struct ShownBox {
    bool open = false;
    QString cosa, dove, spiega;
    qint64 picture = 0;  // cache key of the picture, 0 for none

    static ShownBox current() {
        QCoreApplication::processEvents();
        ShownBox box;
        if (class messageWindow* window = messageWindow::existing(); window && window->isVisible()) {
            box.open = true;
            box.cosa = window->gui_cosaErrore->text();
            box.dove = window->gui_doveErrore->text();
            box.spiega = window->gui_spiegaErrore->text();
            box.picture = window->Canvas1->pixmap().isNull() ? 0 : window->Canvas1->pixmap().cacheKey();
        }
        return box;
    }

    static void close() {
        if (class messageWindow* window = messageWindow::existing())
            window->PushButton1->click();  // the one way it closes
        QCoreApplication::processEvents();
    }
};

namespace TestSupport {

// The box of an archive that could not be opened, its explanation the
// database's message, and that message in the log's one line, written at that
// place.
inline void verifyNotConnected(const QString& cosa, const QString& dove, const QString& place) {
    const ShownBox box = ShownBox::current();
    QVERIFY(box.open);
    QCOMPARE(box.cosa, cosa);
    QCOMPARE(box.dove, dove);
    QVERIFY(!box.spiega.isEmpty());
    QCOMPARE(logFileLines(Qt::SkipEmptyParts),
             QStringList{place + QStringLiteral(" - The database couldn't be opened. Error: ") + box.spiega});
}

// The box of a query that failed, written at that place, its explanation
// the database's message naming what it missed.
inline void verifyQueryFailed(const QString& dove, const QString& reasonPart) {
    const ShownBox box = ShownBox::current();
    QVERIFY(box.open);
    QCOMPARE(box.cosa, QStringLiteral("Impossibile effettuare la query SQL"));
    QCOMPARE(box.dove, dove);
    QVERIFY2(box.spiega.contains(reasonPart), qPrintable(box.spiega));
}

}  // namespace TestSupport
