/*
 * Computes the toolbar and status bar rectangles from constants and the client size, without
 * keeping any state. HitTest returns an index into the vector ButtonLayout made, and PictureIndex
 * takes that same button index.
 */
#include "toolbarlayout.h"

namespace Tarvelink {

std::vector<Rect> ButtonLayout(int buttonCount) {
    std::vector<Rect> buttons;
    for (int i = 0; i < buttonCount; ++i) {
        // Button 1 spans x 61 to 119 and button 0 ends at 61, so a point at x = 61 hits neither.
        const int left = 3 + ButtonWidth * i;
        const int top = 2;
        buttons.push_back({left, top, left + ButtonWidth, top + PictureHeight + 6});
    }
    return buttons;
}

int HitTest(const std::vector<Rect> &buttons, double x, double y) {
    for (int i = 0; i < int(buttons.size()); ++i) {
        const Rect &r = buttons[i];
        if (x > r.left && x < r.right && y > r.top && y < r.bottom)
            return i;
    }
    return -1;
}

int PictureIndex(int button, bool sending, bool receiving) {
    if (button == 0)
        return sending ? 1 : 0;
    if (button == 1)
        return receiving ? 3 : 2;
    // Buttons 0 and 1 use up four pictures, so button 2 shows picture 4 and button 4 picture 6.
    return button + 2;
}

Rect ToolbarRect(QSize client) {
    return {0, 0, client.width(), ToolbarHeight};
}

std::array<Rect, 5> StatusPanels(QSize client) {
    const int top = client.height() - StatusBarHeight;
    const int bottom = client.height();
    // At a client size of 524 x 352 the message panel spans x 292 to 523 and y 328 to 352.
    return {{{1, top, 70, bottom},
             {73, top, 143, bottom},
             {146, top, 216, bottom},
             {219, top, 289, bottom},
             {292, top, client.width() - 1, bottom}}};
}

QRect LogGeometry(QSize client) {
    return QRect(0, LogTop, client.width() - 1,
                 client.height() - StatusBarHeight - LogGapBelow - LogTop);
}

Rect StatusTextRect(const Rect &panel) {
    return {panel.left, panel.top + StatusTextDrop, panel.right, panel.bottom};
}

Rect MessagePanelInside(QSize client) {
    const Rect panel = StatusPanels(client)[4];
    return {panel.left + 4, panel.top + 4, panel.right - 4, panel.bottom - 4};
}

} // namespace Tarvelink
