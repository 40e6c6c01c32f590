#include "hideablelegend.h"

#include <app/core/scaler.h>
#include <app/style/globalstyleparams.h>
#include <app/widgets/clickableicon.h>
#include <base/plot/plot.h>
#include <base/plot/plotlegenditem.h>

#include <QMouseEvent>

#include <cmath>

namespace Lzk {

namespace {

constexpr int IconDistance = 10;

QPoint roundedPosition(const QMouseEvent *event)
{
    const QPointF p = event->position();
    return {int(std::round(p.x())), int(std::round(p.y()))};
}

QIcon legendIcon()
{
    const GlobalStyleParams *style = GlobalStyleParams::instance();
    return style ? style->iconSvg(QStringLiteral("list"), IconColourScheme::Scheme2, QString())
                 : QIcon();
}

} // namespace

HideableLegend::HideableLegend(Plot *plot, bool ownsItem)
    : QObject(plot->canvas())
    , m_plotWidget(plot)
    , m_plot(plot)
    , m_canvas(plot->canvas())
    , m_legendItem(new PlotLegendItem)
    , m_ownsItem(ownsItem)
{
    plot->installEventFilter(this);
    plot->canvas()->installEventFilter(this);
    // Hover needs moves without a pressed button.
    plot->canvas()->setMouseTracking(true);

    m_showIcon = new ClickableIcon(legendIcon(), Scaler::size(IconSize), plot->canvas());
    m_showIcon->setToolTip(tr("Show Legend"));
    m_showIcon->hide();

    m_legendItem->attach(plot);
    m_legendItem->setAlignmentInCanvas(Qt::AlignBottom | Qt::AlignLeft);
    connect(m_showIcon, &ClickableIcon::clicked, this, &HideableLegend::showLegend);
}

HideableLegend::~HideableLegend()
{
    if (m_ownsItem)
        delete m_legendItem;
}

void HideableLegend::showLegend()
{
    m_showIcon->hide();
    m_legendItem->show();
    if (m_plotWidget)
        m_plot->replot();
}

void HideableLegend::hideLegend()
{
    m_legendItem->hide();
    m_showIcon->show();
    setHoveredItem(nullptr);
    if (m_plotWidget)
        m_plot->replot();
}

void HideableLegend::setHoveredItem(PlotItem *item)
{
    if (item == m_hoveredItem)
        return;
    PlotItem *previous = m_hoveredItem;
    m_hoveredItem = item;
    emit hoveredItemChanged(item, previous);
}

void HideableLegend::setMaxColumns(unsigned int columns)
{
    m_legendItem->setMaxColumns(columns);
}

QPen HideableLegend::textPen() const
{
    return m_legendItem->textPen();
}

void HideableLegend::setTextPen(const QPen &pen)
{
    m_legendItem->setTextPen(pen);
}

QBrush HideableLegend::backgroundBrush() const
{
    return m_legendItem->backgroundBrush();
}

void HideableLegend::setBackgroundBrush(const QBrush &brush)
{
    m_legendItem->setBackgroundBrush(brush);
}

bool HideableLegend::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Resize && type != QEvent::MouseMove && type != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    if (!m_plotWidget || !m_canvas)
        return QObject::eventFilter(watched, event);
    QWidget *canvas = m_canvas;
    if (watched == canvas && type == QEvent::Resize) {
        m_showIcon->move(IconDistance,
                         canvas->height() - m_showIcon->sizeHint().height() - IconDistance);
        return QObject::eventFilter(watched, event);
    }
    if (!m_legendItem->isVisible())
        return QObject::eventFilter(watched, event);

    if (watched == canvas && type == QEvent::MouseMove) {
        const QPoint pos = roundedPosition(static_cast<QMouseEvent *>(event));
        for (PlotItem *item : m_plot->itemList()) {
            for (const QRect &rect : m_legendItem->legendGeometries(item)) {
                if (rect.contains(pos)) {
                    setHoveredItem(item);
                    return true;
                }
            }
        }
        setHoveredItem(nullptr);
        return false;
    }
    if (watched == m_plotWidget && type == QEvent::MouseButtonPress) {
        // The canvas passed the press on; its position is in plot coordinates.
        const QPoint pos = roundedPosition(static_cast<QMouseEvent *>(event));
        const QRect legend
            = m_legendItem->geometry(canvas->contentsRect()).translated(canvas->pos());
        if (legend.contains(pos))
            hideLegend();
        return false;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Lzk
