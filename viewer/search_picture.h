#pragma once

#include <QWidget>

// The search picture beside the supplier search field, drawn centred.
class SearchPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
