#include "plotpicker.h"

#include "plot.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace Lzk {

// Transparent layer over the canvas so the tracker never repaints the curves' pixels itself.
class PickerTracker final : public QWidget
{
public:
    PickerTracker(PlotPicker *picker, QWidget *canvas)
        : QWidget(canvas)
        , m_picker(picker)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(canvas->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_picker->drawTracker(&painter);
    }

private:
    PlotPicker *m_picker;
};

namespace {

constexpr int TrackerOffset = 12;

} // namespace

PlotPicker::PlotPicker(int xAxis, int yAxis, DisplayMode trackerMode, QWidget *canvas)
    : QObject(canvas)
    , m_canvas(canvas)
    , m_xAxis(xAxis)
    , m_yAxis(yAxis)
    , m_trackerMode(trackerMode)
{
    if (!canvas)
        return;
    m_tracker = new PickerTracker(this, canvas);
    m_tracker->show();
    canvas->setMouseTracking(true);
    canvas->installEventFilter(this);
}

PlotPicker::~PlotPicker()
{
    if (m_canvas) {
        m_canvas->removeEventFilter(this);
        delete m_tracker;
    }
}

Plot *PlotPicker::plot() const
{
    return m_canvas ? qobject_cast<Plot *>(m_canvas->parentWidget()) : nullptr;
}

void PlotPicker::setTrackerMode(DisplayMode mode)
{
    m_trackerMode = mode;
    if (m_tracker)
        m_tracker->update();
}

QPointF PlotPicker::invTransform(const QPoint &position) const
{
    const Plot *p = plot();
    if (!p)
        return {};
    return {p->invTransform(m_xAxis, position.x()), p->invTransform(m_yAxis, position.y())};
}

PlotText PlotPicker::trackerText(const QPoint &position) const
{
    return trackerTextF(invTransform(position));
}

PlotText PlotPicker::trackerTextF(const QPointF &position) const
{
    return QStringLiteral("%1, %2").arg(position.x(), 0, 'g', 4).arg(position.y(), 0, 'g', 4);
}

QRect PlotPicker::trackerRect(const QFont &font) const
{
    if (m_trackerMode != AlwaysOn || m_trackerPosition.x() < 0 || !m_canvas)
        return {};
    const PlotText text = trackerText(m_trackerPosition);
    if (text.isEmpty())
        return {};
    const QSize size = text.textSize(font).toSize() + QSize(6, 2);
    QRect rect(m_trackerPosition + QPoint(TrackerOffset, -TrackerOffset - size.height()), size);
    // Stay inside the canvas near its right and top edges.
    const QRect canvas = m_canvas->rect();
    if (rect.right() > canvas.right())
        rect.moveRight(m_trackerPosition.x() - TrackerOffset);
    if (rect.top() < canvas.top())
        rect.moveTop(m_trackerPosition.y() + TrackerOffset);
    return rect;
}

void PlotPicker::drawTracker(QPainter *painter) const
{
    const QRect rect = trackerRect(painter->font());
    if (rect.isEmpty())
        return;
    trackerText(m_trackerPosition).draw(painter, rect);
}

void PlotPicker::setTrackerPosition(const QPoint &position)
{
    if (position == m_trackerPosition)
        return;
    m_trackerPosition = position;
    if (m_tracker)
        m_tracker->update();
}

bool PlotPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas) {
        switch (event->type()) {
        case QEvent::Resize:
            if (m_tracker)
                m_tracker->setGeometry(m_canvas->rect());
            break;
        case QEvent::MouseMove: {
            const QPointF p = static_cast<QMouseEvent *>(event)->position();
            setTrackerPosition(QPoint(int(std::lround(p.x())), int(std::lround(p.y()))));
            break;
        }
        case QEvent::Leave:
            setTrackerPosition(QPoint(-1, -1));
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Lzk
