#include "plotitem.h"

#include "plot.h"

namespace Lzk {

PlotItem::PlotItem(const QString &title)
    : m_title(title)
{}

PlotItem::~PlotItem()
{
    detach();
}

void PlotItem::attach(Plot *plot)
{
    if (plot == m_plot)
        return;
    if (m_plot)
        m_plot->attachItem(this, false);
    m_plot = plot;
    if (m_plot)
        m_plot->attachItem(this, true);
}

void PlotItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    legendChanged();
}

void PlotItem::setItemAttribute(ItemAttribute attribute, bool on)
{
    if (testItemAttribute(attribute) == on)
        return;
    m_attributes = on ? m_attributes | attribute : m_attributes & ~attribute;
    if (attribute == Legend)
        legendChanged();
    itemChanged();
}

void PlotItem::setRenderHint(RenderHint hint, bool on)
{
    m_renderHints = on ? m_renderHints | hint : m_renderHints & ~hint;
    itemChanged();
}

void PlotItem::setZ(double z)
{
    if (z == m_z)
        return;
    // Re-attaching keeps the registry sorted.
    Plot *plot = m_plot;
    if (plot)
        plot->attachItem(this, false);
    m_z = z;
    if (plot)
        plot->attachItem(this, true);
}

void PlotItem::setAxes(int xAxis, int yAxis)
{
    if (PlotAxis::isValid(xAxis) && !PlotAxis::isYAxis(xAxis))
        m_xAxis = xAxis;
    if (PlotAxis::isValid(yAxis) && PlotAxis::isYAxis(yAxis))
        m_yAxis = yAxis;
    itemChanged();
}

void PlotItem::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    itemChanged();
}

QRectF PlotItem::boundingRect() const
{
    return QRectF(1.0, 1.0, -2.0, -2.0);
}

QList<LegendData> PlotItem::legendData() const
{
    LegendData data;
    data.title = m_title;
    return {data};
}

void PlotItem::legendChanged()
{
    if (m_plot)
        m_plot->updateLegend(this);
}

void PlotItem::itemChanged()
{
    if (m_plot)
        m_plot->itemChanged();
}

} // namespace Lzk
