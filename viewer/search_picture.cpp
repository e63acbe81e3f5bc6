/*
 * Draws one picture whenever the widget repaints.
 */
#include "viewer/search_picture.h"

#include <QPainter>

#include "shell/pictures.h"

void SearchPicture::paintEvent(QPaintEvent*) {
    const QPixmap picture = Pictures::srch_24();
    if (picture.isNull())
        return;
    QPainter g(this);
    // A 32 wide widget and a 24 wide picture give x = 4.
    const int x = int((width() - picture.width()) / 2.0);
    const int y = int((height() - picture.height()) / 2.0);
    g.drawPixmap(x, y, picture);
}
