/*
 * Draws a table whose cell backgrounds come from a hook, and reports left clicks in its cells. The
 * hook is called from two places, with the painter moved to the cell's corner: the delegate for
 * data cells, and paintEvent for the empty space below them. Column widths rest on shared state:
 * setColumnWidths records them, setCell may widen a fitting column past its record, and
 * DeleteAllRows goes back to it. A row must be added before its cells are set.
 */
#include "viewer/listbox.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(Listbox* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (m_list->CellBackgroundPaint) {
            painter->save();
            painter->translate(option.rect.topLeft());
            m_list->CellBackgroundPaint(*painter, QRect(QPoint(0, 0), option.rect.size()), index.row(), index.column());
            painter->restore();
        }
        // Text goes over the hook's background and the line over both; in the other order the
        // background would cover the text.
        QStyledItemDelegate::paint(painter, option, index);
        // Horizontal grid lines only.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

private:
    Listbox* m_list;
};

}  // namespace

Listbox::Listbox(int columns, QWidget* parent) : QTableWidget(0, columns, parent) {
    setItemDelegate(new CellDelegate(this));
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // setHeading writes into these items without a null test, so each column needs one from the
    // start.
    for (int column = 0; column < columns; ++column)
        setHorizontalHeaderItem(column, new QTableWidgetItem());
}

void Listbox::setHeading(int column, const QString& text) { horizontalHeaderItem(column)->setText(text); }

void Listbox::setColumnWidths(const QString& widths) {
    const QStringList parts = widths.split(u',', Qt::SkipEmptyParts);
    // The last column is skipped because it stretches. With three columns, "30, 140, 99" sets
    // columns 0 and 1 and drops the 99.
    for (int column = 0; column < parts.size() && column < columnCount() - 1; ++column) {
        m_widths.insert(column, parts.at(column).trimmed().toInt());
        setColumnWidth(column, m_widths.value(column));
    }
}

void Listbox::setColumnFitsContents(int column) { m_fitting.insert(column); }

void Listbox::DeleteAllRows() {
    setRowCount(0);
    for (int column : std::as_const(m_fitting))
        if (m_widths.contains(column))
            setColumnWidth(column, m_widths.value(column));
}

void Listbox::AddRow() { insertRow(rowCount()); }

void Listbox::setCell(int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The table owns the item from here. It must be in the table before indexFromItem can find it
    // for the measuring below.
    setItem(row, column, item);
    if (m_fitting.contains(column)) {
        // The width the cell's painter needs to draw the text whole.
        const int needed = sizeHintForIndex(indexFromItem(item)).width();
        // Filling only widens: from 140, a text needing 210 gives 210, and a later one needing 180
        // leaves it there.
        if (needed > columnWidth(column))
            setColumnWidth(column, needed);
    }
}

QString Listbox::Cell(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

int Listbox::RowFromXY(int x, int y) const {
    // The viewport starts below the heading row. If that is 24 points down, y = 70 becomes 46,
    // which is row 2 in an unscrolled list; a point on the heading falls outside and gives -1.
    const QPoint inViewport = viewport()->mapFrom(this, QPoint(x, y));
    if (!viewport()->rect().contains(inViewport))
        return -1;
    return rowAt(inViewport.y());
}

void Listbox::paintEvent(QPaintEvent* event) {
    // The rows below the data are painted as the data rows are, by parity.
    if (CellBackgroundPaint) {
        QPainter painter(viewport());  // ends before the table's own painter begins
        // With 3 rows, unscrolled, the last starts at 40, so filling begins at 60; a viewport 150
        // high then gets rows 3 to 7. Numbering on from rowCount() keeps the parity going.
        const int top = rowCount() > 0 ? rowViewportPosition(rowCount() - 1) + kRowHeight : 0;
        int row = rowCount();
        for (int y = top; y < viewport()->height(); y += kRowHeight, ++row)
            for (int column = 0; column < columnCount(); ++column) {
                const int left = columnViewportPosition(column);
                const QRect cell(left, y, columnWidth(column), kRowHeight);
                painter.save();
                painter.translate(cell.topLeft());
                CellBackgroundPaint(painter, QRect(QPoint(0, 0), cell.size()), row, column);
                painter.restore();
            }
    }  // painter ends here
    QTableWidget::paintEvent(event);
}

void Listbox::mousePressEvent(QMouseEvent* event) {
    // The table handles the press first, so the selection is up to date when CellClick runs.
    QTableWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !CellClick)
        return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (index.isValid()) {
        const QRect cell = visualRect(index);
        CellClick(index.row(), index.column(), at.x() - cell.left(), at.y() - cell.top());
    }
}
