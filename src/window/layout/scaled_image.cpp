/*
 * Resamples a picture to the widget's size on each resize, so painting only copies the result.
 */
#include "window/layout/scaled_image.h"

#include <QPainter>

ScaledImage::ScaledImage(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture.toImage()) {}

void ScaledImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QImage scaled = picture_.scaled(size() * devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled_ = QPixmap::fromImage(std::move(scaled));
    // At ratio 2, a 100-wide box holds 200 pixels; without this they would be drawn 200 wide.
    scaled_.setDevicePixelRatio(devicePixelRatio());
}

void ScaledImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, scaled_);
}
