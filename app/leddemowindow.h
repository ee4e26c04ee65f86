#pragma once

#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <vector>

class QLabel;

namespace Tarvelink {

class NumberLED;

// Hosts several LED displays side by side: clocks, a changing number, texts
// in both segment styles, captions and flashing. Each display is saved to
// and loaded from its own section of leddemo.ini; a right click saves one
// display alone as a [NumberLED] bag that leddemo --render can draw.
class LedDemoWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit LedDemoWindow(QWidget *parent = nullptr);

private:
    struct Display {
        QString section;
        NumberLED *led = nullptr;
    };

    NumberLED *addDisplay(const QString &section, const QString &title, int row, int column);
    void setUpDisplays();
    void mnuSaveAll_Click();
    void mnuLoadAll_Click();
    void timCounter_Timer();
    void saveOne(const Display &display);
    void reportEvent(const QString &section, const QString &text);
    QString bagPath() const;

    std::vector<Display> m_displays;
    NumberLED *m_counter = nullptr;
    QLabel *m_counterMode = nullptr;
    QTimer m_timCounter;
    int m_step = 0;
};

} // namespace Tarvelink
