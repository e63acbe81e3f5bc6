#pragma once

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "viewer/html_viewer.h"

// The text of the page a view shows, once it has finished loading. Pages run
// no script, so the text is read through the page itself.
inline QString viewText(HTMLViewer* view, int timeoutMs = 15000) {
    QString text;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    view->page()->toPlainText([&](const QString& result) {
        text = result;
        loop.quit();
    });
    loop.exec();
    return text;
}

// Runs a script beside the page's own, which are off, and gives back what it
// returns (nothing if no answer came in time).
inline QVariant evaluate(HTMLViewer* view, const QString& script, int timeoutMs = 15000) {
    QVariant result;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    loop.exec();
    return result;
}

// Waits until the view has finished loading what it was last told to show
// (whether or not the page was found).
inline bool waitForLoad(HTMLViewer* view, int timeoutMs = 15000) {
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    return finished.wait(timeoutMs);
}
