#pragma once

#include <QHash>
#include <QSet>
#include <QTableWidget>
#include <functional>

class QPainter;

// A list of rows and columns as the main window's two lists need it: a
// heading row, fixed column widths, rows 20 points high, horizontal grid lines
// and a hook to paint each cell's background (the lists tint every other row,
// also the empty rows below the last one).
class Listbox : public QTableWidget {
public:
    Listbox(int columns, QWidget* parent);

    void setHeading(int column, const QString& text);
    // Widths of the first columns, e.g. "30, 140"; the last column takes the rest.
    void setColumnWidths(const QString& widths);
    // A column whose texts are never cut short: it widens past its width
    // just enough for its widest text, and narrows back when emptied.
    void setColumnFitsContents(int column);

    void DeleteAllRows();
    void AddRow();
    int LastIndex() const { return rowCount() - 1; }
    void setCell(int row, int column, const QString& text);
    QString Cell(int row, int column) const;
    // The row at a point of the list's own coordinates, or -1.
    int RowFromXY(int x, int y) const;

    static constexpr int kRowHeight = 20;

    // Paints a cell's background; rows past the last hold no data.
    std::function<bool(QPainter&, const QRect&, int row, int column)> CellBackgroundPaint;
    // A click in a cell (the row and column clicked, the point in the cell).
    std::function<bool(int row, int column, int x, int y)> CellClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QHash<int, int> m_widths;  // the widths set, by column
    QSet<int> m_fitting;
};
