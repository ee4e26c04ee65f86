#pragma once

#include <QGroupBox>

namespace Tarvelink {

// A frame without a caption, its etched edge on the outermost pixels of its
// place. A style's group box keeps room at the top for a caption even when
// there is none, so the frame would stand a few pixels below its place.
class CaptionlessFrame : public QGroupBox {
public:
    explicit CaptionlessFrame(QWidget *parent = nullptr) : QGroupBox(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Tarvelink
