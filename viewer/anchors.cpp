/*
 * Recomputes each control's geometry from its design rectangle and the container's growth since
 * design size. Starting from the design rectangle, not the current geometry, keeps repeated
 * resizes from adding up errors.
 */
#include "viewer/anchors.h"

#include <QEvent>
#include <QWidget>

Anchors::Anchors(QWidget* container, QSize designSize)
    : QObject(container), m_container(container), m_design(designSize) {
    container->installEventFilter(this);
}

void Anchors::place(QWidget* control, const QRect& design, int edges) {
    m_entries.push_back({control, design, edges});
    // Placed at once, since the container may already differ from its design size.
    apply(control, design, edges);
}

void Anchors::apply(QWidget* control, const QRect& design, int edges) const {
    const int dx = m_container->width() - m_design.width();
    const int dy = m_container->height() - m_design.height();
    QRect r = design;
    // With dx = 40, a control 100 wide becomes 140 here; anchored right only, it shifts by 40.
    if ((edges & Left) && (edges & Right))
        r.setWidth(design.width() + dx);
    else if (edges & Right)
        r.moveLeft(design.left() + dx);
    if ((edges & Top) && (edges & Bottom))
        r.setHeight(design.height() + dy);
    else if (edges & Bottom)
        r.moveTop(design.top() + dy);
    control->setGeometry(r);
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_container && event->type() == QEvent::Resize)
        for (const Entry& entry : std::as_const(m_entries))
            apply(entry.control, entry.design, entry.edges);
    // False lets the container handle the event too.
    return false;
}
