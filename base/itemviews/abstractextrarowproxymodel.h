#pragma once

#include <QAbstractProxyModel>

namespace Lzk {

// Puts a fixed number of rows (a "none" or "all" entry) in front of a flat source model.
// Only row insertions, removals, resets and data changes of the source are forwarded.
class AbstractExtraRowProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    AbstractExtraRowProxyModel(QAbstractItemModel *source,
                               int extraRows,
                               QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

    virtual QVariant dataForExtraRow(const QModelIndex &index, int role) const = 0;
    virtual Qt::ItemFlags flagsForExtraRow(const QModelIndex &index) const;

    int extraRowCount() const { return m_extraRows; }

private:
    int m_extraRows;
};

} // namespace Lzk
