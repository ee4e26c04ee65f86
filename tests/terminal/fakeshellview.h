#pragma once

#include "platform/gui/drawingsurface.h"
#include "platform/gui/wincolor.h"
#include "terminal/shellview.h"

#include <QStringList>
#include <functional>

namespace Tarvelink {

// A shell for the terminal's tests and benchmarks: a plain 524 x 352 surface,
// the message panel of that client area, and counters of the calls.
class FakeShellView : public ShellView {
public:
    explicit FakeShellView(bool recording = true) : m_surface(QSize(524, 352)) {
        m_surface.setRecording(recording);
    }

    void RefreshStatusBar() override {
        ++refreshStatusBarCount;
        if (onRefreshStatusBar)
            onRefreshStatusBar();
    }
    void SetSendReceiveState() override { ++setSendReceiveStateCount; }
    Rect MessageRect() const override { return messageRect; }
    // Erases the panel as the real window does, so recorded operations show
    // where the bar ended.
    void ClearMessagePanel() override {
        ++clearMessagePanelCount;
        m_surface.setForeColor(SystemColor(COLOR_MENU));
        m_surface.setFillColor(SystemColor(COLOR_MENU));
        m_surface.Rectangle(messageRect);
        m_surface.Refresh();
    }
    void ShowMessage(const QString &text) override { messages.append(text); }
    DrawingSurface &Surface() override { return m_surface; }
    int DataType() const override { return dataTypeSource ? dataTypeSource() : dataType; }
    QWidget *Window() override { return nullptr; }

    int dataType = 2;
    // When set, answers DataType() instead of dataType.
    std::function<int()> dataTypeSource;
    std::function<void()> onRefreshStatusBar;
    Rect messageRect{296, 328, 519, 348};
    int refreshStatusBarCount = 0;
    int setSendReceiveStateCount = 0;
    int clearMessagePanelCount = 0;
    QStringList messages;

private:
    DrawingSurface m_surface;
};

} // namespace Tarvelink
