/*
 * Lays out a fixed-size box of labels at set pixel positions and handles the clicks and keys that
 * matter in it. The constructor creates the child widgets once, and Qt's parent chain frees them
 * with the dialog. A click on OK reaches accept() through cmdOK_Click. The address label is
 * watched through an event filter instead, which calls lblHomePage_Click for a left click. Key
 * presses pass through keyPressEvent first, which swallows Escape before QDialog can act on it.
 */
#include "frmabout.h"

#include "platform/gui/centring.h"
#include "platform/gui/dialogs.h"
#include "terminal/captionlessframe.h"
#include "version.h"
#include "webaddress.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace Tarvelink {

namespace {

// The style hint lets Qt choose another serif face where the named one is not installed. The size
// is a real number because callers ask for 10.5 and 15.75 points.
QFont AboutFont(double pointSize) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace

frmAbout::frmAbout(Dialogs &dialogs, const QIcon &icon, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("About Tarvelink"));
    setFixedSize(383, 239);

    fraTitle = new CaptionlessFrame(this);
    fraTitle->setGeometry(18, 8, 347, 69);

    imgIcon = new QLabel(fraTitle);
    imgIcon->setGeometry(14, 22, 32, 32);
    // Asking at the screen's pixel ratio keeps the icon sharp: at a ratio of 2 the pixmap may hold
    // 64 by 64 device pixels and still fill the 32 by 32 label.
    imgIcon->setPixmap(icon.pixmap(QSize(32, 32), devicePixelRatioF()));

    lblTitle[0] = AddLabel(fraTitle, QString::fromLatin1(ProgramCaption), {54, 12, 207, 15}, 10.5);
    lblTitle[1] =
        AddLabel(fraTitle, MakerName + QStringLiteral(" Instruments, Saltmere, Fenland Isles"),
                 {54, 30, 287, 17}, 10.5);
    lblTitle[2] = AddLabel(fraTitle,
                           QStringLiteral("\u00A9 2019-2026 ") + MakerName +
                               QStringLiteral(". All rights reserved."),
                           {54, 48, 273, 17}, 10.5);
    lblTitle[4] = AddLabel(this, QStringLiteral("12 Heron Lane, Saltmere SM4 2QX, Fenland Isles"),
                           {18, 80, 316, 15}, 9);
    // Replaces the 316 by 15 size given above with what the text needs in the font in use; the
    // position stays.
    lblTitle[4]->adjustSize();
    lblTitle[9] = AddLabel(this, QStringLiteral("Email: sales@%1, support@%1").arg(MakerDomain),
                           {18, 96, 247, 15}, 9);
    lblTitle[3] =
        AddLabel(this, QStringLiteral("Please visit our web site:"), {116, 158, 149, 19}, 10.5);

    lblHomePage = AddLabel(this, MakerDomain, {112, 172, 163, 35}, 15.75);
    // font() hands out a copy, so the changed font must be set back on the label, as is done with
    // the palette below.
    QFont link = lblHomePage->font();
    link.setBold(true);
    link.setUnderline(true);
    lblHomePage->setFont(link);
    QPalette palette = lblHomePage->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblHomePage->setPalette(palette);
    lblHomePage->setAutoFillBackground(false);
    lblHomePage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblHomePage->setCursor(Qt::PointingHandCursor);
    lblHomePage->installEventFilter(this);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(154, 204, 65, 23);
    cmdOK->setFont(AboutFont(9));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    CentreOnOwner(*this);
}

QLabel *frmAbout::AddLabel(QWidget *parent, const QString &text, QRect place, double pointSize) {
    auto *label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setFont(AboutFont(pointSize));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void frmAbout::cmdOK_Click() {
    accept();
}

void frmAbout::lblHomePage_Click() {
    OpenHomePage(m_dialogs);
}

void frmAbout::keyPressEvent(QKeyEvent *event) {
    // QDialog would reject itself on Escape, so the base class is not called here. Enter still
    // reaches it and clicks the default button.
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lblHomePage && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Qt sends the release to the widget that took the press, so a press dragged off the label
        // ends here with a position outside rect() and opens nothing.
        if (mouse->button() == Qt::LeftButton && lblHomePage->rect().contains(mouse->pos())) {
            lblHomePage_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Tarvelink
