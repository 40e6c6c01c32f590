#include "plot.h"

#include "legend.h"
#include "plotitem.h"
#include "scaledraw.h"
#include "scaleengine.h"
#include "scalewidget.h"

#include <base/core/logging.h>

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace Lzk {

class PlotCanvas final : public QFrame
{
public:
    explicit PlotCanvas(Plot *plot)
        : QFrame(plot)
        , m_plot(plot)
    {
        setObjectName(QStringLiteral("canvas"));
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
        setFocusPolicy(Qt::WheelFocus);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        m_plot->drawCanvas(&painter);
    }

private:
    Plot *m_plot;
};

struct Plot::AxisData
{
    ScaleWidget *widget = nullptr; // child of the plot
    std::unique_ptr<AbstractScaleEngine> engine = std::make_unique<LinearScaleEngine>();
    bool enabled = false;
    bool autoScale = true;
    double minValue = 0.0;
    double maxValue = 1000.0;
    double stepSize = 0.0;
    int maxMajor = DefaultMaxMajor;
    int maxMinor = DefaultMaxMinor;
    // A division given as it is, or computed from the range; redone while invalid.
    ScaleDiv scaleDiv;
    bool fixedDiv = false;
    bool divValid = false;
};

namespace {

ScaleDraw::Alignment alignmentOf(int axis)
{
    switch (axis) {
    case PlotAxis::yLeft:
        return ScaleDraw::LeftScale;
    case PlotAxis::yRight:
        return ScaleDraw::RightScale;
    case PlotAxis::xTop:
        return ScaleDraw::TopScale;
    default:
        return ScaleDraw::BottomScale;
    }
}

} // namespace

Plot::Plot(QWidget *parent)
    : QFrame(parent)
    , m_canvas(new PlotCanvas(this))
{
    for (int i = 0; i < PlotAxis::Count; ++i) {
        m_axes[i] = std::make_unique<AxisData>();
        m_axes[i]->widget = new ScaleWidget(alignmentOf(i), this);
        m_axes[i]->enabled = i == yLeft || i == xBottom;
        m_axes[i]->widget->setVisible(m_axes[i]->enabled);
    }
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    updateAxes();
}

Plot::~Plot()
{
    // Helpers living on the canvas (legends, pickers) go while the plot is still whole, so
    // one that owns an item can delete it before the plot deletes the rest.
    delete m_canvas;
    m_canvas = nullptr;
    const QList<PlotItem *> items = m_items;
    for (PlotItem *item : items) {
        if (m_autoDelete)
            delete item;
        else
            item->detach();
    }
}

Plot::AxisData &Plot::axis(int axis)
{
    return *m_axes[PlotAxis::isValid(axis) ? axis : xBottom];
}

const Plot::AxisData &Plot::axis(int axis) const
{
    return *m_axes[PlotAxis::isValid(axis) ? axis : xBottom];
}

ScaleWidget *Plot::axisWidget(int axis) const
{
    return PlotAxis::isValid(axis) ? m_axes[axis]->widget : nullptr;
}

void Plot::enableAxis(int axisId, bool on)
{
    if (!PlotAxis::isValid(axisId) || axis(axisId).enabled == on)
        return;
    axis(axisId).enabled = on;
    axis(axisId).widget->setVisible(on);
    updateLayout();
}

bool Plot::axisEnabled(int axisId) const
{
    return PlotAxis::isValid(axisId) && axis(axisId).enabled;
}

void Plot::setAxisTitle(int axisId, const QString &title)
{
    if (!PlotAxis::isValid(axisId))
        return;
    axis(axisId).widget->setTitle(title);
    updateLayout();
}

void Plot::setAxisScale(int axisId, double minValue, double maxValue, double stepSize)
{
    if (!PlotAxis::isValid(axisId))
        return;
    AxisData &d = axis(axisId);
    if (!d.engine->accepts(minValue, maxValue)) {
        qCWarning(lcPlot) << "Axis" << axisId << "cannot show the range" << minValue << "to"
                          << maxValue << "- keeping" << d.minValue << "to" << d.maxValue;
        return;
    }
    d.minValue = minValue;
    d.maxValue = maxValue;
    d.stepSize = stepSize;
    d.autoScale = false;
    d.fixedDiv = false;
    d.divValid = false;
    itemChanged();
}

void Plot::setAxisScaleDiv(int axisId, const ScaleDiv &scaleDiv)
{
    if (!PlotAxis::isValid(axisId))
        return;
    AxisData &d = axis(axisId);
    if (!d.engine->accepts(scaleDiv.lowerBound(), scaleDiv.upperBound())) {
        qCWarning(lcPlot) << "Axis" << axisId << "cannot show the division from"
                          << scaleDiv.lowerBound() << "to" << scaleDiv.upperBound();
        return;
    }
    d.scaleDiv = scaleDiv;
    d.minValue = scaleDiv.lowerBound();
    d.maxValue = scaleDiv.upperBound();
    d.autoScale = false;
    d.fixedDiv = true;
    d.divValid = true;
    itemChanged();
}

void Plot::setAxisAutoScale(int axisId, bool on)
{
    if (!PlotAxis::isValid(axisId) || axis(axisId).autoScale == on)
        return;
    axis(axisId).autoScale = on;
    axis(axisId).divValid = false;
    itemChanged();
}

bool Plot::axisAutoScale(int axisId) const
{
    return PlotAxis::isValid(axisId) && axis(axisId).autoScale;
}

void Plot::setAxisMaxMajor(int axisId, int maxMajor)
{
    if (!PlotAxis::isValid(axisId))
        return;
    axis(axisId).maxMajor = std::max(1, maxMajor);
    axis(axisId).divValid = axis(axisId).fixedDiv;
    itemChanged();
}

void Plot::setAxisMaxMinor(int axisId, int maxMinor)
{
    if (!PlotAxis::isValid(axisId))
        return;
    axis(axisId).maxMinor = std::max(0, maxMinor);
    axis(axisId).divValid = axis(axisId).fixedDiv;
    itemChanged();
}

void Plot::setAxisScaleEngine(int axisId, std::unique_ptr<AbstractScaleEngine> engine)
{
    if (!PlotAxis::isValid(axisId) || !engine)
        return;
    AxisData &d = axis(axisId);
    d.engine = std::move(engine);
    d.widget->setTransformation(d.engine->transformation());
    if (!d.engine->accepts(d.minValue, d.maxValue)) {
        // A log axis cannot start at the linear default of 0.
        d.minValue = 1.0;
        d.maxValue = std::max(10.0, d.maxValue);
    }
    d.fixedDiv = false;
    d.divValid = false;
    itemChanged();
}

const AbstractScaleEngine *Plot::axisScaleEngine(int axisId) const
{
    return PlotAxis::isValid(axisId) ? axis(axisId).engine.get() : nullptr;
}

void Plot::setAxisScaleDraw(int axisId, ScaleDraw *scaleDraw)
{
    if (!PlotAxis::isValid(axisId) || !scaleDraw)
        return;
    axis(axisId).widget->setScaleDraw(scaleDraw);
    updateLayout();
}

const ScaleDiv &Plot::axisScaleDiv(int axisId) const
{
    return axis(axisId).scaleDiv;
}

Interval Plot::axisInterval(int axisId) const
{
    return axis(axisId).scaleDiv.interval();
}

ScaleMap Plot::canvasMap(int axisId) const
{
    const AxisData &d = axis(axisId);
    ScaleMap map;
    map.setTransformation(d.engine->transformation());
    map.setScaleInterval(d.scaleDiv.lowerBound(), d.scaleDiv.upperBound());
    const QRect r = m_canvas->contentsRect();
    if (PlotAxis::isYAxis(axisId))
        map.setPaintInterval(r.bottom(), r.top());
    else
        map.setPaintInterval(r.left(), r.right());
    return map;
}

double Plot::transform(int axisId, double value) const
{
    return canvasMap(axisId).transform(value);
}

double Plot::invTransform(int axisId, double position) const
{
    return canvasMap(axisId).invTransform(position);
}

void Plot::insertLegend(Legend *legend, LegendPosition position)
{
    if (legend == m_legend)
        return;
    delete m_legend;
    m_legend = legend;
    m_legendPosition = position;
    if (m_legend) {
        m_legend->setParent(this);
        m_legend->show();
        for (const PlotItem *item : std::as_const(m_items))
            updateLegend(item);
    }
    updateLayout();
}

QList<PlotItem *> Plot::itemList(int rtti) const
{
    QList<PlotItem *> items;
    for (PlotItem *item : m_items) {
        if (item->rtti() == rtti)
            items.append(item);
    }
    return items;
}

void Plot::attachItem(PlotItem *item, bool on)
{
    if (on) {
        // Equal z keeps the order of attaching.
        const auto at = std::upper_bound(
            m_items.begin(), m_items.end(), item, [](const PlotItem *a, const PlotItem *b) {
                return a->z() < b->z();
            });
        m_items.insert(at, item);
        updateLegend(item);
    } else {
        m_items.removeOne(item);
        if (m_legend)
            m_legend->updateLegend(item, {});
    }
    itemChanged();
}

void Plot::updateLegend(const PlotItem *item)
{
    if (m_legend && item) {
        m_legend->updateLegend(item,
                               item->testItemAttribute(PlotItem::Legend) ? item->legendData()
                                                                         : QList<LegendData>{});
    }
    itemChanged();
}

void Plot::itemChanged()
{
    if (m_replotPending)
        return;
    m_replotPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_replotPending)
                replot();
        },
        Qt::QueuedConnection);
}

void Plot::replot()
{
    m_replotPending = false;
    updateAxes();
    m_canvas->update();
}

void Plot::updateAxes()
{
    std::array<QRectF, PlotAxis::Count> bounds;
    for (const PlotItem *item : std::as_const(m_items)) {
        if (!item->isVisible() || !item->testItemAttribute(PlotItem::AutoScale))
            continue;
        const QRectF rect = item->boundingRect();
        if (rect.width() < 0.0 || rect.height() < 0.0)
            continue;
        bounds[item->xAxis()]
            = bounds[item->xAxis()].isNull() ? rect : bounds[item->xAxis()] | rect;
        bounds[item->yAxis()]
            = bounds[item->yAxis()].isNull() ? rect : bounds[item->yAxis()] | rect;
    }
    for (int i = 0; i < PlotAxis::Count; ++i) {
        AxisData &d = *m_axes[i];
        if (d.autoScale && !bounds[i].isNull()) {
            double lo = PlotAxis::isYAxis(i) ? bounds[i].top() : bounds[i].left();
            double hi = PlotAxis::isYAxis(i) ? bounds[i].bottom() : bounds[i].right();
            if (lo == hi) {
                lo -= 0.5;
                hi += 0.5;
            }
            if (d.engine->accepts(lo, hi) && (lo != d.minValue || hi != d.maxValue)) {
                d.minValue = lo;
                d.maxValue = hi;
                d.stepSize = 0.0;
                d.divValid = false;
            }
        }
        if (!d.divValid) {
            d.scaleDiv
                = d.engine->divideScale(d.minValue, d.maxValue, d.maxMajor, d.maxMinor, d.stepSize);
            d.divValid = true;
        }
        d.widget->setScaleDiv(d.scaleDiv);
    }
    // New labels change the room the axes take.
    updateLayout();
}

void Plot::updateLayout()
{
    QRect r = contentsRect();
    if (m_legend && !m_legend->isEmpty()) {
        const QSize hint = m_legend->sizeHint();
        if (m_legendPosition == RightLegend) {
            const int w = std::min(hint.width(), r.width() / 3);
            m_legend->setGeometry(r.right() - w + 1, r.top(), w, r.height());
            r.setRight(r.right() - w - 2);
        } else {
            const int h = std::min(hint.height(), r.height() / 3);
            m_legend->setGeometry(r.left(), r.bottom() - h + 1, r.width(), h);
            r.setBottom(r.bottom() - h - 2);
        }
        m_legend->show();
    } else if (m_legend) {
        m_legend->hide();
    }

    const auto dim = [this](int axisId) {
        return axisEnabled(axisId) ? axis(axisId).widget->dimForLength() : 0;
    };
    const auto overhang = [this](int axisId, bool start) {
        if (!axisEnabled(axisId))
            return 0;
        int s = 0;
        int e = 0;
        axis(axisId).widget->getBorderDistHint(s, e);
        return start ? s : e;
    };
    QRect c = r;
    c.setLeft(r.left() + std::max({dim(yLeft), overhang(xBottom, true), overhang(xTop, true)}));
    c.setRight(r.right()
               - std::max({dim(yRight), overhang(xBottom, false), overhang(xTop, false)}));
    c.setTop(r.top() + std::max({dim(xTop), overhang(yLeft, true), overhang(yRight, true)}));
    c.setBottom(r.bottom()
                - std::max({dim(xBottom), overhang(yLeft, false), overhang(yRight, false)}));
    m_canvas->setGeometry(c);

    for (int i = 0; i < PlotAxis::Count; ++i) {
        ScaleWidget *w = m_axes[i]->widget;
        if (!m_axes[i]->enabled)
            continue;
        const int d = w->dimForLength();
        switch (i) {
        case yLeft:
            w->setGeometry(c.left() - d, r.top(), d, r.height());
            break;
        case yRight:
            w->setGeometry(c.right() + 1, r.top(), d, r.height());
            break;
        case xBottom:
            w->setGeometry(r.left(), c.bottom() + 1, r.width(), d);
            break;
        case xTop:
            w->setGeometry(r.left(), c.top() - d, r.width(), d);
            break;
        }
        // The backbone covers start … length - end; its last pixel is the canvas's last.
        if (PlotAxis::isYAxis(i))
            w->setBorderDist(c.top() - r.top(), r.bottom() - c.bottom() + 1);
        else
            w->setBorderDist(c.left() - r.left(), r.right() - c.right() + 1);
        w->layoutScale();
    }
}

QSize Plot::sizeHint() const
{
    return {400, 300};
}

QSize Plot::minimumSizeHint() const
{
    return {120, 90};
}

bool Plot::event(QEvent *event)
{
    const bool result = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::PolishRequest)
        updateLayout();
    return result;
}

void Plot::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateLayout();
}

void Plot::drawCanvas(QPainter *painter) const
{
    std::array<ScaleMap, PlotAxis::Count> maps;
    for (int i = 0; i < PlotAxis::Count; ++i)
        maps[i] = canvasMap(i);
    const QRectF canvasRect = m_canvas->contentsRect();
    painter->save();
    painter->setClipRect(canvasRect);
    drawItems(painter, canvasRect, maps);
    painter->restore();
}

void Plot::drawItems(QPainter *painter,
                     const QRectF &canvasRect,
                     const std::array<ScaleMap, PlotAxis::Count> &maps) const
{
    for (const PlotItem *item : m_items) {
        if (!item->isVisible())
            continue;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing,
                               item->testRenderHint(PlotItem::RenderAntialiased));
        item->draw(painter, maps[item->xAxis()], maps[item->yAxis()], canvasRect);
        painter->restore();
    }
}

} // namespace Lzk
