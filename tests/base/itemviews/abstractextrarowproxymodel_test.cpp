#include <base/itemviews/abstractextrarowproxymodel.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

class NoneRowProxy final : public Lzk::AbstractExtraRowProxyModel
{
public:
    NoneRowProxy(QAbstractItemModel *source, int extraRows)
        : AbstractExtraRowProxyModel(source, extraRows)
    {}
    QVariant dataForExtraRow(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("none%1").arg(index.row()))
                                       : QVariant();
    }
};

void fill(QStandardItemModel &model, int rows)
{
    for (int r = 0; r < rows; ++r)
        model.appendRow({new QStandardItem(QString::number(r)), new QStandardItem()});
}

} // namespace

TEST(AbstractExtraRowProxyModel, mapsRowsPastTheExtraRows)
{
    QStandardItemModel source;
    fill(source, 5);
    NoneRowProxy proxy(&source, 2);

    EXPECT_EQ(proxy.rowCount(), 7);
    EXPECT_EQ(proxy.columnCount(), 2);
    EXPECT_EQ(proxy.mapFromSource(source.index(0, 1)), proxy.index(2, 1));
    EXPECT_FALSE(proxy.mapToSource(proxy.index(1, 0)).isValid());
    EXPECT_EQ(proxy.mapToSource(proxy.index(6, 0)), source.index(4, 0));
    EXPECT_FALSE(proxy.parent(proxy.index(3, 0)).isValid());
    EXPECT_EQ(proxy.data(proxy.index(1, 0)).toString(), QStringLiteral("none1"));
    EXPECT_EQ(proxy.data(proxy.index(2, 0)).toString(), QStringLiteral("0"));
    EXPECT_EQ(proxy.data(proxy.index(6, 0)).toString(), QStringLiteral("4"));
}

TEST(AbstractExtraRowProxyModel, extraRowsAreSelectableButNotEditable)
{
    QStandardItemModel source;
    fill(source, 1);
    NoneRowProxy proxy(&source, 1);

    EXPECT_EQ(proxy.flags(proxy.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_TRUE(proxy.flags(proxy.index(1, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(proxy.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST(AbstractExtraRowProxyModel, forwardsSourceChangesShifted)
{
    QStandardItemModel source;
    fill(source, 3);
    NoneRowProxy proxy(&source, 2);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);

    source.insertRows(3, 2);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 5);
    EXPECT_EQ(inserted[0][2].toInt(), 6);
    EXPECT_EQ(proxy.rowCount(), 7);

    source.removeRows(0, 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 2);
    EXPECT_EQ(removed[0][2].toInt(), 2);

    source.setData(source.index(1, 1), QStringLiteral("x"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), proxy.index(3, 1));
}
