#pragma once

#include <QPixmap>
#include <QWidget>

// A picture stretched over its box, as a label with scaled contents shows it:
// scaled once for the box's size, then only copied at every paint.
class ScaledImage : public QWidget {
    Q_OBJECT

public:
    ScaledImage(const QPixmap& picture, QWidget* parent = nullptr);

    QSize pictureSize() const { return picture_.size(); } // before it is scaled

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
    QPixmap scaled_;
};
