#pragma once

#include <QWidget>

namespace Tarvelink {

class DrawingSurface;
class Form1;

// The main window's client area: shows the persistent image and hands its
// mouse events to the window's toolbar handling.
class ClientArea : public QWidget {
    Q_OBJECT
public:
    ClientArea(DrawingSurface &surface, Form1 &form, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    DrawingSurface &m_surface;
    Form1 &m_form;
};

} // namespace Tarvelink
