#include "abstractextrarowproxymodel.h"

namespace Lzk {

AbstractExtraRowProxyModel::AbstractExtraRowProxyModel(QAbstractItemModel *source,
                                                       int extraRows,
                                                       QObject *parent)
    : QAbstractProxyModel(parent)
    , m_extraRows(extraRows)
{
    setSourceModel(source);
    // The source is flat, so its parent index is the proxy's top level as well.
    connect(source,
            &QAbstractItemModel::rowsAboutToBeInserted,
            this,
            [this](const QModelIndex &, int first, int last) {
                beginInsertRows({}, first + m_extraRows, last + m_extraRows);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source,
            &QAbstractItemModel::rowsAboutToBeRemoved,
            this,
            [this](const QModelIndex &, int first, int last) {
                beginRemoveRows({}, first + m_extraRows, last + m_extraRows);
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(source,
            &QAbstractItemModel::dataChanged,
            this,
            [this](const QModelIndex &topLeft,
                   const QModelIndex &bottomRight,
                   const QList<int> &roles) {
                emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight), roles);
            });
}

QModelIndex AbstractExtraRowProxyModel::index(int row, int column, const QModelIndex &) const
{
    return createIndex(row, column);
}

QModelIndex AbstractExtraRowProxyModel::parent(const QModelIndex &) const
{
    return {};
}

int AbstractExtraRowProxyModel::rowCount(const QModelIndex &) const
{
    return sourceModel()->rowCount() + m_extraRows;
}

int AbstractExtraRowProxyModel::columnCount(const QModelIndex &) const
{
    return sourceModel()->columnCount();
}

QVariant AbstractExtraRowProxyModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < m_extraRows)
        return dataForExtraRow(index, role);
    return sourceModel()->data(mapToSource(index), role);
}

Qt::ItemFlags AbstractExtraRowProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.row() < m_extraRows)
        return flagsForExtraRow(index);
    return sourceModel()->flags(mapToSource(index));
}

Qt::ItemFlags AbstractExtraRowProxyModel::flagsForExtraRow(const QModelIndex &) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QModelIndex AbstractExtraRowProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.row() < m_extraRows)
        return {};
    return sourceModel()->index(proxyIndex.row() - m_extraRows, proxyIndex.column());
}

QModelIndex AbstractExtraRowProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    return index(sourceIndex.row() + m_extraRows, sourceIndex.column());
}

} // namespace Lzk
