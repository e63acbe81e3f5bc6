/*
 * Opens the message box and the about window through App() and checks what the user would see:
 * texts, pictures, sizes and the ways each window can be closed. mostraBox() returns at once, and
 * the tests then read the state through ShownBox or reach the widgets through existing(), which is
 * null when no such window is there. Closing discards a window only once events are processed, so
 * those checks poll with the QTRY macros. Picture tests compare cache keys, which match only while
 * the same loaded picture is shared.
 */
#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "shell/about_window.h"
#include "shell/app.h"
#include "shell/core/paths.h"
#include "shell/message_window.h"
#include "shell/pictures.h"
#include "support/message_box.h"
#include "support/test_main.h"
#include "support/url_sink.h"

class TestWindows : public QObject {
    Q_OBJECT

private slots:
    // The box is not closed by most tests that open it, so each test starts by getting rid of the
    // one before it.
    void init() { ShownBox::close(); }

    // A cache key identifies the pixmap's shared data, so a number is enough to tell which picture
    // the box shows.
    void messageKindsAndTheirPictures_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("picture");
        QTest::newRow("success") << 1 << Pictures::message_OK().cacheKey();
        QTest::newRow("warning") << 2 << Pictures::message_Warning().cacheKey();
        QTest::newRow("error") << 3 << Pictures::message_KO().cacheKey();
    }
    void messageKindsAndTheirPictures() {
        QFETCH(int, kind);
        QFETCH(qint64, picture);
        App().mostraBox(QStringLiteral("Titolo"), QStringLiteral("Locazione: Test"), QStringLiteral("Spiega"), kind);
        const ShownBox box = ShownBox::current();
        QVERIFY(box.open);
        QCOMPARE(box.cosa, QStringLiteral("Titolo"));
        QCOMPARE(box.dove, QStringLiteral("Locazione: Test"));
        QCOMPARE(box.spiega, QStringLiteral("Spiega"));
        QCOMPARE(box.picture, picture);
    }

    // Only kinds 1 to 3 choose a picture. With 0 a fresh window has none to show; with 4 the
    // warning picture set by the earlier kind 2 must remain.
    void otherKindsKeepThePictureShown() {
        App().mostraBox(QStringLiteral("a"), QString(), QString(), 0);  // fresh window: no picture
        QCOMPARE(ShownBox::current().picture, 0);
        App().mostraBox(QStringLiteral("b"), QString(), QString(), 2);
        // Remembered so that the third message can be shown to reuse this window instead of
        // opening another.
        class messageWindow* window = messageWindow::existing();
        App().mostraBox(QStringLiteral("c"), QString(), QString(), 4);
        const ShownBox box = ShownBox::current();
        QCOMPARE(messageWindow::existing(), window);  // one window, second message
        QCOMPARE(box.cosa, QStringLiteral("c"));
        QCOMPARE(box.picture, Pictures::message_Warning().cacheKey());
    }

    void textsAreShownAsWritten() {
        // Holds a tag, an ampersand and a line break. A label left to detect the format by itself
        // could take this for rich text and swallow the tags.
        const QString markup = QStringLiteral("<b>Rossi & Figli</b>\nseconda riga");
        App().mostraBox(markup, markup, markup, 3);
        class messageWindow* window = messageWindow::existing();
        for (QLabel* label : {window->gui_cosaErrore, window->gui_doveErrore, window->gui_spiegaErrore}) {
            QCOMPARE(label->text(), markup);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }

    // A dialog normally closes on Escape, so that has to be suppressed, while Return works through
    // the default button.
    void returnClosesTheBoxAndEscapeDoesNot() {
        App().mostraBox(QStringLiteral("x"), QString(), QString(), 3);
        class messageWindow* window = messageWindow::existing();
        QVERIFY(window->PushButton1->isDefault());
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(ShownBox::current().open);
        QTest::keyClick(window, Qt::Key_Return);
        // Hiding and discarding the window may need the event loop, which the QTRY macros keep
        // running while they wait.
        QTRY_VERIFY(!ShownBox::current().open);
        QTRY_VERIFY(messageWindow::existing() == nullptr);  // closing discards it
    }

    void theBoxIsModalButDoesNotWait() {
        App().mostraBox(QStringLiteral("x"), QString(), QString(), 2);  // returns with the box open
        QVERIFY(ShownBox::current().open);
        QVERIFY(messageWindow::existing()->isModal());
    }

    void aBoxAskedOnAnotherThreadIsShownByTheInterfaceThread() {
        // The interface thread is blocked until the worker finishes, so mostraBox() must hand over
        // its request and return. If it waited there for the box to appear, neither thread could
        // go on.
        QtConcurrent::run([] {
            App().mostraBox(QStringLiteral("dal thread"), QString(), QString(), 3);
        }).waitForFinished();
        // Polling runs the event loop of the interface thread, which is where the request from the
        // worker gets carried out.
        QTRY_COMPARE(ShownBox::current().cosa, QStringLiteral("dal thread"));
        QCOMPARE(messageWindow::existing()->thread(), qApp->thread());
    }

    // Works only while cal_24 has not yet been loaded in this process, because a loaded picture is
    // kept. It therefore has to stay ahead of picturesLoadOnceAndAreShared, which loads every
    // picture in its list.
    void aMissingPictureIsNoneUntilItAppears() {
        // A copy of the resources without the calendar picture.
        QTemporaryDir copy;
        QDir().mkpath(copy.filePath(QStringLiteral("pictures")));
        const QString target = copy.filePath(QStringLiteral("pictures/cal_24.png"));
        // Redirects the picture lookup for the whole process, not just for this test.
        Paths::overrideResourcesDir(copy.path());
        // A failed load must not be remembered, or the file copied in below would never be found.
        QVERIFY(Pictures::cal_24().isNull());
        QVERIFY(Pictures::cal_24().isNull());  // tried again, still nothing
        QVERIFY(QFile::copy(
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/bruvallina/pictures/cal_24.png"),
            target));
        const QPixmap found = Pictures::cal_24();
        QVERIFY(!found.isNull());
        // With the file gone, the next call can succeed only from memory, and the equal cache key
        // shows that it does.
        QFile::remove(target);
        QCOMPARE(Pictures::cal_24().cacheKey(), found.cacheKey());  // kept once loaded
        // Ends the redirection before the temporary folder is deleted at the end of this test; the
        // next test loads its pictures from the usual place.
        Paths::overrideResourcesDir(QString());
    }

    void picturesLoadOnceAndAreShared() {
        // Plain function pointers, so one loop can call each accessor twice. A new picture is
        // covered once it is added here.
        const QList<QPixmap (*)()> all = {
            Pictures::help_24,        Pictures::help_16,         Pictures::Ostrevinicon128, Pictures::apps_16,
            Pictures::message_KO,     Pictures::message_Warning, Pictures::message_OK,      Pictures::save_24,
            Pictures::portaaperta_16, Pictures::save_16,         Pictures::print_16,        Pictures::prefs_16,
            Pictures::ref_24,         Pictures::foldr_24,        Pictures::srch_24,         Pictures::cal_24,
            Pictures::PayPal,         Pictures::print_24,        Pictures::trash_24};
        for (auto accessor : all) {
            const QPixmap first = accessor();
            QVERIFY(!first.isNull());
            // Loading the file again would give a new cache key, so equal keys mean that the
            // second call reused the first result.
            QCOMPARE(accessor().cacheKey(), first.cacheKey());
        }
    }

    void aboutWindowShowsVersionAndChangeLog() {
        App()._FileAbout_Action();
        class aboutWindow* window = aboutWindow::existing();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Informazioni sulla Bruvallina"));
        QCOMPARE(window->Label1->text(), QStringLiteral("La Bruvallina 1.1"));
        // Nine lines go with the eight separators counted below, as there is none after the last
        // line.
        QCOMPARE(window->TextArea1->toPlainText().split(u'\n').size(), 9);
        // changeLog() separates its lines with carriage returns, while the text area gives them
        // back as line feeds.
        QCOMPARE(aboutWindow::changeLog().count(u'\r'), 8);
        QVERIFY(!aboutWindow::changeLog().endsWith(u'\r'));
        QCOMPARE(window->TextArea1->toPlainText().split(u'\n').at(2),
                 QStringLiteral(
                     "Modificato foglio di stile AssoSoftware per funzionare più correttamente su piattaforma Linux."));

        // Asking again brings the same window forward; edits live only as long as it does.
        window->TextArea1->setPlainText(QStringLiteral("modificato"));
        App()._FileAbout_Action();
        QCOMPARE(aboutWindow::existing(), window);
        window->close();
        // The window must be gone, not just hidden; otherwise the next request would bring back
        // the edited text.
        QTRY_VERIFY(aboutWindow::existing() == nullptr);
        App()._FileAbout_Action();
        // The fresh window is compared with the source text after its separators are converted,
        // which proves that the edit was dropped.
        QCOMPARE(aboutWindow::existing()->TextArea1->toPlainText(), aboutWindow::changeLog().replace(u'\r', u'\n'));
        aboutWindow::existing()->close();
    }

    // Every caption shows whole in its place: one line within its width, a
    // wrapping text within its height.
    void fixedCaptionsShowWhole_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("about") << QStringLiteral("about");
        QTest::newRow("message") << QStringLiteral("message");
    }
    void fixedCaptionsShowWhole() {
        QFETCH(QString, window);
        QWidget* shown = nullptr;
        if (window == u"about") {
            App()._FileAbout_Action();
            shown = aboutWindow::existing();
        } else {
            // The second text is a long run without spaces, so it cannot be wrapped and has to fit
            // in its label's width.
            App().mostraBox(QStringLiteral("Impossibile connettersi al database"),
                            QStringLiteral("Locazione:mainWindow.gui_ricercaFornitori.KeyDown"), QStringLiteral("x"),
                            3);
            shown = messageWindow::existing();
        }
        QVERIFY(shown);
        // Collects the names of all controls that are cut off, so a failure reports the whole set
        // and not just the first.
        QStringList cut;
        // The search goes through all levels, so controls inside nested containers are measured
        // too.
        for (QWidget* control : shown->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(control);
            const auto* button = qobject_cast<QAbstractButton*>(control);
            // Skips whatever is neither a label nor a button with text, such as a label that holds
            // only a picture.
            if (!(label && !label->text().isEmpty()) && !(button && !button->text().isEmpty()))
                continue;
            // A wrapping label has a flexible width, so its needed height is compared; for the
            // other controls the preferred width on one line is what counts.
            const bool fits = label && label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                                         : control->sizeHint().width() <= control->width();
            if (!fits)
                cut << control->objectName();
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u' ')));
        // Only the about window is closed here, because init() takes care of the message box
        // before the next test.
        if (auto* about = aboutWindow::existing())
            about->close();
    }

    // The flags say in which directions the box must outgrow its design size of 600 by 239, and
    // whether the text is still larger than the visible area after that.
    void aLongExplanationGrowsTheBoxAndAShortOneKeepsItsDesign_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taller");
        QTest::addColumn<bool>("wider");
        QTest::addColumn<bool>("scrolls");
        const QString noWorkFolder = QStringLiteral(
            "Non avendo specificato alcuna cartella di lavoro, viene selezionata la cartella 'Documenti'\n\nPer "
            "selezionare la cartella di lavoro, accedi al menu File -> Preferenze...");
        // The fifty letters and ".xml.p7m" form a single word of 58 characters. It cannot be
        // broken at a space, so the box has to become wider.
        const QString longName = QStringLiteral("Non riesco a caricare la fattura ") + QString(50, u'A') +
                                 QStringLiteral(
                                     ".xml.p7m\n\nErrore XML: Il documento dichiara delle entità nella DTD, che "
                                     "una fattura elettronica non usa: non viene letto");
        QTest::newRow("one line") << QStringLiteral("Non riesco a salvare le preferenze") << false << false << false;
        QTest::newRow("no work folder") << noWorkFolder << true << false << false;
        // Thirty copies need more height than the screen has, so the box stops growing and the
        // rest is scrolled.
        QTest::newRow("beyond the screen") << (noWorkFolder + u'\n').repeated(30) << true << false << true;
        QTest::newRow("a file name longer than the line") << longName << true << true << false;
        // One unbroken word takes a single line: the box grows in width only, up to the screen,
        // and the remainder is scrolled.
        QTest::newRow("a word wider than the screen") << QString(400, u'W') << false << true << true;
    }
    void aLongExplanationGrowsTheBoxAndAShortOneKeepsItsDesign() {
        QFETCH(QString, text);
        QFETCH(bool, taller);
        QFETCH(bool, wider);
        QFETCH(bool, scrolls);
        App().mostraBox(QStringLiteral("Attenzione"), QStringLiteral("Locazione: Test"), text, 2);
        class messageWindow* box = messageWindow::existing();
        QLabel* explanation = box->gui_spiegaErrore;
        QCOMPARE(box->height() > 239, taller);
        QCOMPARE(box->width() > 600, wider);
        // Positions are converted to the box's own coordinates, because the label sits inside
        // other widgets. The text starts at the same point whatever the size of the box.
        QCOMPARE(explanation->mapTo(box, QPoint()), QPoint(96, 96));
        // The label's parent is the visible window onto the text; the label itself may be larger
        // than that.
        QWidget* viewport = explanation->parentWidget();
        const QRect place(viewport->mapTo(box, QPoint()), viewport->size());
        // The whole text is laid out; only what goes past the screen waits for a scroll.
        QVERIFY(explanation->heightForWidth(explanation->width()) <= explanation->height());
        // The label wraps at white space, so it must be at least as wide as its longest word or
        // that word would be cut.
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            QVERIFY(explanation->fontMetrics().horizontalAdvance(word) <= explanation->width());
        // Scrolling is needed exactly when the label exceeds its visible area in height or width.
        QCOMPARE(explanation->height() > place.height() || explanation->width() > place.width(), scrolls);
        const QRect screen = box->screen()->availableGeometry();
        QVERIFY(box->height() <= screen.height() && box->width() <= screen.width());
        // Rows that grow in neither direction must keep the exact design layout, not just the
        // outer size.
        if (!taller && !wider) {
            QCOMPARE(place, QRect(96, 96, 484, 79));
            // The corner check below follows from these numbers. QRect's right and bottom are
            // inclusive: 500 + 80 - 1 is 579, which is 600 - 21, and 187 + 32 - 1 is 218, which is
            // 239 - 21. The margin is therefore 20 pixels on both sides.
            QCOMPARE(box->PushButton1->geometry(), QRect(500, 187, 80, 32));
        }
        // OK keeps its design margins to the bottom right corner, below the text.
        QCOMPARE(box->PushButton1->geometry().bottomRight(), QPoint(box->width() - 21, box->height() - 21));
        QVERIFY(box->PushButton1->geometry().top() > place.bottom());

        // A short message after a long one is back to the design size.
        App().mostraBox(QStringLiteral("Attenzione"), QString(), QStringLiteral("breve"), 2);
        // The same box is reused for the second message, so its size must be worked out anew and
        // not only ever grow.
        QCOMPARE(box->size(), QSize(600, 239));
    }

    void onlyOkClosesTheBox() {
        App().mostraBox(QStringLiteral("x"), QString(), QString(), 3);
        // A QPointer becomes null when the window is destroyed, so the last check can tell
        // destruction from hiding without touching a dead object.
        QPointer<class messageWindow> window = messageWindow::existing();
        // close() returns false because the window refuses the request; only the button's own path
        // may let it through.
        QVERIFY(!window->close());  // a close from the window manager or the program
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(window->isVisible());
        window->PushButton1->click();
        QTRY_VERIFY(window.isNull());
    }

    void donationButtonOpensThePageAndLeavesTheWindow() {
        UrlSink sink;
        // Takes over https links for this process, so the clicks are recorded by the sink and no
        // browser is started. The slot is looked up by its name, "open".
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
        App()._FileAbout_Action();
        class aboutWindow* window = aboutWindow::existing();
        window->gui_paypal->click();
        // The second click shows that the first one left the button usable; each click must open
        // the page once.
        window->gui_paypal->click();
        // The handler is removed before the checks, since a failing one returns early and the
        // sink, a local object, would be gone while still registered.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(sink.opened.size(), 2);
        QCOMPARE(sink.opened.first().scheme(), QStringLiteral("https"));
        QVERIFY(window->isVisible());
        window->close();
    }
};

BRUVALLINA_TEST_MAIN(TestWindows)
#include "test_windows.moc"
