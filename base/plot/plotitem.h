#pragma once

#include "plotaxis.h"

#include <QBrush>
#include <QList>
#include <QPen>
#include <QRectF>
#include <QString>

class QPainter;

namespace Lzk {

class Plot;
class ScaleMap;

// What one legend entry shows of an item.
struct LegendData
{
    QString title;
    QPen pen{Qt::NoPen};
    QBrush brush;
    bool showLine = false;

    bool operator==(const LegendData &) const = default;
};

// Something drawn on a plot's canvas. The plot keeps its attached items in its registry,
// ordered by z, and deletes them with itself unless auto-delete is off.
class PlotItem
{
public:
    enum Rtti {
        Rtti_PlotItem = 0,
        Rtti_PlotGrid = 1,
        Rtti_PlotLegend = 2,
        Rtti_PlotCurve = 5,
        Rtti_PlotUserItem = 1000
    };
    enum ItemAttribute { Legend = 0x01, AutoScale = 0x02 };
    enum RenderHint { RenderAntialiased = 0x01 };

    explicit PlotItem(const QString &title = {});
    virtual ~PlotItem();
    PlotItem(const PlotItem &) = delete;
    PlotItem &operator=(const PlotItem &) = delete;

    void attach(Plot *plot);
    void detach() { attach(nullptr); }
    Plot *plot() const { return m_plot; }

    virtual int rtti() const { return Rtti_PlotItem; }

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    void setItemAttribute(ItemAttribute attribute, bool on = true);
    bool testItemAttribute(ItemAttribute attribute) const { return m_attributes & attribute; }
    void setRenderHint(RenderHint hint, bool on = true);
    bool testRenderHint(RenderHint hint) const { return m_renderHints & hint; }
    void setZ(double z);
    double z() const { return m_z; }
    void setAxes(int xAxis, int yAxis);
    int xAxis() const { return m_xAxis; }
    int yAxis() const { return m_yAxis; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    virtual void draw(QPainter *painter,
                      const ScaleMap &xMap,
                      const ScaleMap &yMap,
                      const QRectF &canvasRect) const = 0;
    // Autoscaling ignores an invalid rectangle.
    virtual QRectF boundingRect() const;
    // One entry with the title; items without the Legend attribute get no entry anyway.
    virtual QList<LegendData> legendData() const;

    // Tells the plot's legends that the entries changed.
    void legendChanged();
    // Tells the plot to repaint.
    void itemChanged();

private:
    Plot *m_plot = nullptr;
    QString m_title;
    int m_attributes = 0;
    int m_renderHints = 0;
    double m_z = 0.0;
    int m_xAxis = PlotAxis::xBottom;
    int m_yAxis = PlotAxis::yLeft;
    bool m_visible = true;
};

} // namespace Lzk
