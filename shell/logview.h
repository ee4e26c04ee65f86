#pragma once

#include "log/uniformlistview.h"

namespace Tarvelink {

// The traffic log's view: one line per row in a fixed-pitch font, read-only,
// one contiguous selection; appending never selects, and scrolls only while
// Follow New Data keeps the end in view. Rows all have one height, so
// appending and scrolling cost the same with ten lines or millions.
class LogView : public UniformListView {
    Q_OBJECT
public:
    explicit LogView(QWidget *parent = nullptr);

signals:
    // The selection changed, whichever model the view shows.
    void rowsSelected();

protected:
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
};

} // namespace Tarvelink
