/*
 * Exercises the one main menu bar that MainMenuBar() hands out, along with parts of App() and the
 * file types behind the open dialog. The tests look menus and items up by object name, trigger the
 * actions as a user would and then read the effect from real widgets. Edit commands depend on
 * keyboard focus, so those tests show a window, wait until it is active and only then trigger. The
 * menu bar and the application object last from one test to the next, so a handler or binding
 * added in one test stays in place for those after it.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include "shell/app.h"
#include "shell/file_types.h"
#include "shell/menu_bar.h"
#include "shell/pictures.h"
#include "support/test_main.h"

namespace {

// A document window that may refuse to close, as the preferences window does during a rebuild.
class Window : public QWidget {
public:
    // Set by the test; while true, a close request leaves the window open and the two results
    // below unchanged.
    bool refuse = false;
    bool closed = false;
    // Rank among the closed windows, starting from 1; 0 means this window has not been closed.
    int order = 0;
    // Shared by all Window objects, which makes their ranks comparable. It is not reset by itself,
    // so a test that expects particular ranks sets it to 0 first.
    static inline int closings = 0;

protected:
    // Ignoring the event makes QWidget::close() return false, which is how code that closes
    // windows one by one can learn of the refusal.
    void closeEvent(QCloseEvent* event) override {
        if (refuse) {
            event->ignore();
            return;
        }
        closed = true;
        // The counter is raised before it is read: after a reset the first window to close gets 1
        // and the second gets 2.
        order = ++closings;
        event->accept();
    }
};

}  // namespace

// Qt Test runs the slots in the order they are declared, and a slot ending in _data supplies the
// rows for the slot of the same name.
class TestMenuBar : public QObject {
    Q_OBJECT

private slots:
    // The three lists run in parallel: position i in each describes the same item. A separator
    // still has an object name, but its caption and shortcut are empty, so a new menu entry needs
    // a value in all three lists.
    void itemsInOrder_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("shortcuts");
        QTest::newRow("File") << QStringLiteral("FileMenu")
                              << QStringList{"FileCaricafattura", "FileStampafattura",   "FilePreferenze",
                                             "UntitledSeparator", "FileMostrailmanuale", "FileAbout",
                                             "FileQuit"}
                              << QStringList{"Carica fattura...", "Stampa fattura...",  "Preferenze...",     "",
                                             "Mostra il manuale", "Informazioni su...", "Esci dal programma"}
                              << QStringList{"Ctrl+O", "Ctrl+P", "Ctrl+I", "", "", "", "Ctrl+Q"};
        QTest::newRow("Edit") << QStringLiteral("EditMenu")
                              << QStringList{"EditUndo",  "EditSeparator1", "EditCut",        "EditCopy",
                                             "EditPaste", "EditClear",      "EditSeparator2", "EditSelectAll"}
                              << QStringList{"&Undo", "", "Cu&t", "&Copy", "&Paste", "&Delete", "", "Select &All"}
                              << QStringList{"Ctrl+Z", "", "Ctrl+X", "Ctrl+C", "Ctrl+V", "", "", "Ctrl+A"};
    }
    void itemsInOrder() {
        QFETCH(QString, menu);
        QFETCH(QStringList, names);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, shortcuts);
        const QList<QAction*> items = MainMenuBar().itemsOf(menu);
        // A failed QCOMPARE leaves the function, so this check also keeps the loop from indexing
        // past the end of the expected lists.
        QCOMPARE(items.size(), names.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->objectName(), names[i]);
            // The empty caption doubles as the separator mark. In the File row position 3 is
            // empty, so the fourth item has to be a separator.
            QCOMPARE(items[i]->isSeparator(), captions[i].isEmpty());
            QCOMPARE(items[i]->text(), captions[i]);
            // PortableText gives the same spelling on every platform and in every language, and an
            // action without a shortcut gives an empty string.
            QCOMPARE(items[i]->shortcut().toString(QKeySequence::PortableText), shortcuts[i]);
            QVERIFY(items[i]->isEnabled() && items[i]->isVisible());
        }
    }

    void barHoldsFileThenEdit() {
        const QList<QAction*> menus = MainMenuBar().menus();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->objectName(), QStringLiteral("FileMenu"));
        QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
        QCOMPARE(menus[1]->objectName(), QStringLiteral("EditMenu"));
        QCOMPARE(menus[1]->text(), QStringLiteral("&Edit"));
    }

    // The rows pair items with picture accessors, and the accessor's name need not match the item:
    // the load item shows save_16 and the manual item shows prefs_16.
    void fileItemsCarryTheirPictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPixmap>("picture");
        QTest::newRow("load") << QStringLiteral("FileCaricafattura") << Pictures::save_16();
        QTest::newRow("print") << QStringLiteral("FileStampafattura") << Pictures::print_16();
        QTest::newRow("preferences") << QStringLiteral("FilePreferenze") << Pictures::apps_16();
        QTest::newRow("manual") << QStringLiteral("FileMostrailmanuale") << Pictures::prefs_16();
        QTest::newRow("about") << QStringLiteral("FileAbout") << Pictures::help_16();
        QTest::newRow("quit") << QStringLiteral("FileQuit") << Pictures::portaaperta_16();
    }
    void fileItemsCarryTheirPictures() {
        QFETCH(QString, name);
        QFETCH(QPixmap, picture);
        // Without this check, a picture that failed to load could match an item without an icon,
        // since two null images compare equal.
        QVERIFY(!picture.isNull());
        // Asking for the picture's own size avoids scaling, which would change the pixels.
        const QImage shown = MainMenuBar().item(name)->icon().pixmap(picture.size()).toImage();
        // QImage equality also depends on the pixel format, so both sides are brought to the same
        // one first.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
                 picture.toImage().convertToFormat(QImage::Format_ARGB32));
        for (QAction* item : MainMenuBar().itemsOf(QStringLiteral("EditMenu")))
            QVERIFY(item->icon().isNull());
    }

    void askingTwiceBuildsNothingTwice() {
        // Compares addresses, so both calls must return a reference to the same object and not
        // merely equal ones.
        QCOMPARE(&MainMenuBar(), &MainMenuBar());
        QCOMPARE(MainMenuBar().itemsOf(QStringLiteral("FileMenu")).size(), 7);
        // Two windows' bars show the same menus.
        QMainWindow first, second;
        // The window takes ownership of the bar and destroys it at the end of this test. The menus
        // have to outlive it, because later tests fetch the same items again.
        first.setMenuBar(MainMenuBar().createBar(&first));
        second.setMenuBar(MainMenuBar().createBar(&second));
        // The lists hold QAction pointers, so equality means the very same menus and not copies
        // with the same captions.
        QCOMPARE(first.menuBar()->actions(), second.menuBar()->actions());
        QCOMPARE(MainMenuBar().itemsOf(QStringLiteral("FileMenu")).size(), 7);
    }

    // Binding goes by object name. A name that no item has must be accepted quietly, and an item
    // without a handler must do nothing when triggered, so the count stays at 1 throughout.
    void handlersAreBoundByName() {
        int called = 0;
        App()._AddMenuHandler(QStringLiteral("FileMostrailmanuale"), [&] { return ++called > 0; });
        App()._AddMenuHandler(QStringLiteral("NoSuchItem"), [&] { return ++called > 0; });
        MainMenuBar().item(QStringLiteral("FileMostrailmanuale"))->trigger();
        QCOMPARE(called, 1);
        MainMenuBar().item(QStringLiteral("FileAbout"))->trigger();  // bound by nobody here
        QCOMPARE(called, 1);
    }

    void editCommandsActOnTheFocusedControl() {
        QMainWindow window;
        window.setMenuBar(MainMenuBar().createBar(&window));
        auto* field = new QLineEdit(QStringLiteral("fornitore"), &window);
        auto* panel = new QWidget(&window);
        auto* inner = new QLineEdit(panel);
        window.setCentralWidget(panel);
        // The field is a plain child of the window, outside the central widget, so no layout
        // places it.
        field->move(0, 100);
        window.show();
        // QApplication::focusWidget() reports a control only in the active window, so the focus
        // checks below would fail before this.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // The three commands build on each other: Select All marks the text, Clear deletes what is
        // marked and Undo brings it back. Changing their order changes what each one finds.
        MainMenuBar().item(QStringLiteral("EditSelectAll"))->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("fornitore"));
        MainMenuBar().item(QStringLiteral("EditClear"))->trigger();
        QCOMPARE(field->text(), QString());
        MainMenuBar().item(QStringLiteral("EditUndo"))->trigger();
        QCOMPARE(field->text(), QStringLiteral("fornitore"));

        // A control's own binding wins while the focus is inside it; Undo is not bound.
        QStringList ran;
        // The binding is made on the panel, while the focus goes to the line edit inside it, so
        // this also checks that a binding covers the children of its control.
        MainMenuBar().bindToControl(panel, QStringLiteral("EditCopy"), [&] { ran << QStringLiteral("copy"); });
        inner->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), inner);
        MainMenuBar().item(QStringLiteral("EditCopy"))->trigger();
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        MainMenuBar().item(QStringLiteral("EditCopy"))->trigger();
        // Copy was triggered twice, once inside the panel and once in the field outside it. A
        // single entry shows that the second one did not reach the panel's binding.
        QCOMPARE(ran, QStringList{QStringLiteral("copy")});
    }

    // Equal from and to mean a bare caret, where Clear must change nothing. From 3 to 5 covers
    // "ni" in "fornitore", which leaves "fortore". Three kinds with three rows each give nine
    // runs.
    void deleteRemovesOnlyTheSelection_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("left");
        for (const char* kind : {"one line", "multi-line", "plain multi-line"}) {
            QTest::addRow("%s, no selection", kind) << kind << 3 << 3 << "fornitore";
            QTest::addRow("%s, selection", kind) << kind << 3 << 5 << "fortore";
            QTest::addRow("%s, no selection at the start", kind) << kind << 0 << 0 << "fornitore";
        }
    }
    void deleteRemovesOnlyTheSelection() {
        QFETCH(QString, kind);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, left);
        QMainWindow window;
        window.setMenuBar(MainMenuBar().createBar(&window));
        const QString text = QStringLiteral("fornitore");
        QWidget* control = nullptr;
        // Hides the type of control from the final check, as the line edit and the two text edits
        // read their text through different calls.
        std::function<QString()> shown;
        if (kind == u"one line") {
            auto* field = new QLineEdit(text, &window);
            field->setSelection(from, to - from);
            // With nothing to select, the caret is placed explicitly, so the row tests the
            // position it names.
            if (from == to)
                field->setCursorPosition(from);
            control = field;
            shown = [field] { return field->text(); };
        } else {
            // QTextEdit and QPlainTextEdit: the same calls, on either.
            const auto multiLine = [&](auto* edit) {
                // The text goes in first, because the cursor positions below only exist once it is
                // there.
                edit->setPlainText(text);
                QTextCursor cursor = edit->textCursor();
                // The first call moves both ends of the cursor to from; the second moves only the
                // caret and leaves the anchor behind. With 3 and 5 this selects two characters,
                // with 3 and 3 none.
                cursor.setPosition(from);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
                // textCursor() returned a copy, so the selection reaches the editor only when it
                // is set back.
                edit->setTextCursor(cursor);
                control = edit;
                shown = [edit] { return edit->toPlainText(); };
            };
            if (kind == u"multi-line")
                multiLine(new QTextEdit(&window));
            else
                multiLine(new QPlainTextEdit(&window));
        }
        window.setCentralWidget(control);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        control->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control);
        MainMenuBar().item(QStringLiteral("EditClear"))->trigger();
        QCOMPARE(shown(), left);
    }

    void theDialogFilterMatchesBothExtensionsInAnyCase() {
        FileAccettati::_Initialize();
        const auto& type = FileAccettati::xml();
        QCOMPARE(type.Name, QStringLiteral("XML"));
        QCOMPARE(type.Extensions, QStringLiteral("xml;p7m"));
        QVERIFY(type.Imported);
        // The dialog's patterns: both extensions, any letter case, nothing else.
        const QString filter = type.nameFilter();
        // The fixed prefix is five characters long, and the next line relies on that to cut it
        // off.
        QVERIFY(filter.startsWith(QStringLiteral("XML (")));
        // Takes what lies between the brackets: five characters go from the front and one closing
        // bracket from the end, hence size minus 6. The patterns are separated by single spaces.
        const QStringList patterns = filter.mid(5, filter.size() - 6).split(u' ');
        // True when at least one pattern matches the whole name. The converted expression is
        // anchored at both ends, so "a.xml.bak" is not accepted for the ".xml" inside it.
        auto offered = [&](const QString& name) {
            for (const QString& pattern : patterns)
                if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch())
                    return true;
            return false;
        };
        for (const char* name : {"IT01_1.xml", "IT01_1.XML", "a.Xml", "IT01_1.xml.p7m", "IT01_1.P7M", "b.p7M"})
            QVERIFY2(offered(QString::fromUtf8(name)), name);
        // Near misses: a known extension that is not the last one, an extension one letter off,
        // and "xml" as a bare name without a dot.
        for (const char* name : {"a.txt", "a.xml.bak", "a.p7s", "xml", "a.pdf"})
            QVERIFY2(!offered(QString::fromUtf8(name)), name);
    }

    void quitClosesDocumentWindowsLastAndStopsAtARefusal() {
        Window tool, document;
        // This dynamic property is what sets the document window apart; the tool window does not
        // carry it and must therefore be closed first.
        document.setProperty("closeLast", true);
        document.show();
        tool.show();

        // The tool window comes first in the closing order, so its refusal must end the attempt
        // before the document window is asked.
        tool.refuse = true;
        QVERIFY(!App().closeWindowsToQuit());
        QVERIFY(!tool.closed && !document.closed);  // nothing past the refusal

        tool.refuse = false;
        // Starts the ranks afresh for the attempt that succeeds, so tool gets 1 and document gets
        // 2.
        Window::closings = 0;
        QVERIFY(App().closeWindowsToQuit());
        QVERIFY(tool.closed && document.closed);
        QCOMPARE(tool.order, 1);
        QCOMPARE(document.order, 2);
    }
};

BRUVALLINA_TEST_MAIN(TestMenuBar)
#include "test_menu_bar.moc"
