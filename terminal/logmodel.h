#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace Tarvelink {

// The traffic log: raw-byte lines in one contiguous buffer with an offset
// table, so millions of lines cost little more than their bytes. Lines are
// only appended or all removed. DisplayRole shows a line decoded from
// Windows-1252 with control characters as visible symbols; the stored bytes
// are what a saved record holds.
class LogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int count() const;
    QByteArrayView line(int index) const;
    void append(QByteArrayView line);
    void clear();
};

} // namespace Tarvelink
