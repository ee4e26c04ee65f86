/*
 * Shows the drawn image on screen and passes mouse input the other way, to the form, translating
 * Qt's buttons and modifiers into its codes on the way.
 */
#include "clientarea.h"

#include "form1.h"
#include "mouseargs.h"
#include "platform/gui/drawingsurface.h"

#include <QMouseEvent>
#include <QPainter>

namespace Tarvelink {

ClientArea::ClientArea(DrawingSurface &surface, Form1 &form, QWidget *parent)
    : QWidget(parent), m_surface(surface), m_form(form) {
    // Qt no longer clears the background before a paint, so the image has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and the form ignores those.
    setMouseTracking(true);
}

void ClientArea::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawImage(QRectF(QPointF(0, 0), m_surface.size()), m_surface.image());
}

void ClientArea::mousePressEvent(QMouseEvent *event) {
    const QPointF at = event->position();
    m_form.Form_MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), at.x(),
                          at.y());
}

void ClientArea::mouseMoveEvent(QMouseEvent *event) {
    const QPointF at = event->position();
    m_form.Form_MouseMove(ButtonsCode(event->buttons()), ShiftCode(event->modifiers()), at.x(),
                          at.y());
}

void ClientArea::mouseReleaseEvent(QMouseEvent *event) {
    const QPointF at = event->position();
    m_form.Form_MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), at.x(), at.y());
}

} // namespace Tarvelink
