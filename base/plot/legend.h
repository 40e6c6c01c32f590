#pragma once

#include "plotitem.h"

#include <QFrame>
#include <QList>

#include <utility>

class QVBoxLayout;

namespace Lzk {

// The legend beside a plot: one row per entry, in the order the items were attached.
class Legend : public QFrame
{
    Q_OBJECT
public:
    explicit Legend(QWidget *parent = nullptr);

    // An empty list removes the item's rows.
    void updateLegend(const PlotItem *item, const QList<LegendData> &data);
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList entryTitles() const;
    QList<QWidget *> legendWidgets(const PlotItem *item) const;

    // The small line or box an entry shows before its title.
    static void drawIdentifier(QPainter *painter, const QRectF &rect, const LegendData &data);

private:
    struct Entry
    {
        const PlotItem *item = nullptr;
        QList<QWidget *> widgets;
    };

    QVBoxLayout *m_layout = nullptr;
    QList<Entry> m_entries;
};

} // namespace Lzk
