#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

// Keeps controls placed at design positions as their container is resized:
// each control keeps its distance to the edges it is anchored to, so a control
// anchored left and right stretches, one anchored only right moves with the
// right edge, and likewise for top and bottom.
class Anchors : public QObject {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    Anchors(QWidget* container, QSize designSize);

    void place(QWidget* control, const QRect& design, int edges);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(QWidget* control, const QRect& design, int edges) const;

    struct Entry {
        QWidget* control;
        QRect design;
        int edges;
    };
    QWidget* m_container;
    QSize m_design;
    QVector<Entry> m_entries;
};
