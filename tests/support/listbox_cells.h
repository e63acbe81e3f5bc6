#pragma once

#include <QCursor>
#include <QStringList>
#include <QTest>

#include "viewer/listbox.h"

namespace TestSupport {

// Every row of a list, its cells joined by "|".
inline QStringList rowsOf(const Listbox* list) {
    QStringList rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->Cell(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

// The first column of every row, sorted: the IDs a list shows, whatever the
// database's order.
inline QStringList idsOf(const Listbox* list) {
    QStringList ids;
    for (int r = 0; r < list->rowCount(); ++r)
        ids << list->Cell(r, 0);
    ids.sort();
    return ids;
}

// A click as the user makes it: the pointer moves over the cell, then presses.
inline void clickCell(Listbox* list, int row, int column) {
    const QRect cell = list->visualRect(list->model()->index(row, column));
    QCursor::setPos(list->viewport()->mapToGlobal(cell.center()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace TestSupport
