#include "legend.h"

#include <QPainter>
#include <QVBoxLayout>

namespace Lzk {

namespace {

constexpr int IdentifierWidth = 16;
constexpr int Spacing = 4;

class LegendLabel final : public QWidget
{
public:
    LegendLabel(const LegendData &data, QWidget *parent)
        : QWidget(parent)
        , m_data(data)
    {}

    QString title() const { return m_data.title; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {IdentifierWidth + Spacing + metrics.horizontalAdvance(m_data.title) + 2,
                metrics.height() + 2};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect r = rect();
        Legend::drawIdentifier(&painter, QRectF(0, 0, IdentifierWidth, r.height()), m_data);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r.adjusted(IdentifierWidth + Spacing, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         m_data.title);
    }

private:
    LegendData m_data;
};

} // namespace

Legend::Legend(QWidget *parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
}

void Legend::updateLegend(const PlotItem *item, const QList<LegendData> &data)
{
    auto it = std::find_if(
        m_entries.begin(), m_entries.end(), [item](const Entry &e) { return e.item == item; });
    int insertAt = m_layout->count() - 1; // before the stretch
    if (it != m_entries.end()) {
        if (!it->widgets.isEmpty())
            insertAt = m_layout->indexOf(it->widgets.first());
        qDeleteAll(it->widgets);
        it->widgets.clear();
        if (data.isEmpty()) {
            m_entries.erase(it);
            updateGeometry();
            return;
        }
    } else {
        if (data.isEmpty())
            return;
        m_entries.append(Entry{item, {}});
        it = m_entries.end() - 1;
    }
    for (const LegendData &d : data) {
        auto *label = new LegendLabel(d, this);
        m_layout->insertWidget(insertAt++, label);
        it->widgets.append(label);
    }
    updateGeometry();
}

QStringList Legend::entryTitles() const
{
    QStringList titles;
    for (const Entry &entry : m_entries) {
        for (const QWidget *widget : entry.widgets)
            titles.append(static_cast<const LegendLabel *>(widget)->title());
    }
    return titles;
}

QList<QWidget *> Legend::legendWidgets(const PlotItem *item) const
{
    for (const Entry &entry : m_entries) {
        if (entry.item == item)
            return entry.widgets;
    }
    return {};
}

void Legend::drawIdentifier(QPainter *painter, const QRectF &rect, const LegendData &data)
{
    painter->save();
    if (data.brush.style() != Qt::NoBrush) {
        painter->setPen(Qt::NoPen);
        painter->fillRect(rect.adjusted(2, 3, -2, -3), data.brush);
    }
    if (data.showLine && data.pen.style() != Qt::NoPen) {
        painter->setPen(data.pen);
        const double y = rect.center().y();
        painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    }
    painter->restore();
}

} // namespace Lzk
