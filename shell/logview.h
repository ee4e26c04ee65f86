#pragma once

#include <QListView>

namespace Tarvelink {

// The traffic log's view: one line per row in a fixed-pitch font, read-only,
// single selection; appending neither selects nor scrolls.
class LogView : public QListView {
    Q_OBJECT
public:
    explicit LogView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Tarvelink
