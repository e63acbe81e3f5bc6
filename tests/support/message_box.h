#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "shell/message_window.h"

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
