#include "scalewidget.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace Lzk {

namespace {

constexpr int TitleSpacing = 2;

} // namespace

ScaleWidget::ScaleWidget(ScaleDraw::Alignment alignment, QWidget *parent)
    : QWidget(parent)
    , m_scaleDraw(std::make_unique<ScaleDraw>())
{
    m_scaleDraw->setAlignment(alignment);
    setSizePolicy(m_scaleDraw->orientation() == Qt::Vertical
                      ? QSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding)
                      : QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
}

ScaleWidget::~ScaleWidget() = default;

void ScaleWidget::setScaleDraw(ScaleDraw *scaleDraw)
{
    if (!scaleDraw || scaleDraw == m_scaleDraw.get())
        return;
    scaleDraw->setAlignment(m_scaleDraw->alignment());
    scaleDraw->setTransformation(m_scaleDraw->scaleMap().transformation());
    scaleDraw->setScaleDiv(m_scaleDiv);
    m_scaleDraw.reset(scaleDraw);
    layoutScale();
    updateGeometry();
    update();
}

void ScaleWidget::setScaleDiv(const ScaleDiv &scaleDiv)
{
    if (scaleDiv == m_scaleDiv)
        return;
    m_scaleDiv = scaleDiv;
    m_scaleDraw->setScaleDiv(scaleDiv);
    layoutScale();
    updateGeometry();
    update();
    emit scaleDivChanged();
}

void ScaleWidget::setTransformation(ScaleMap::Transformation transformation)
{
    m_scaleDraw->setTransformation(transformation);
    update();
}

void ScaleWidget::setAlignment(ScaleDraw::Alignment alignment)
{
    m_scaleDraw->setAlignment(alignment);
    setSizePolicy(m_scaleDraw->orientation() == Qt::Vertical
                      ? QSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding)
                      : QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    layoutScale();
    updateGeometry();
    update();
}

void ScaleWidget::setTitle(const QString &title)
{
    m_title = title;
    updateGeometry();
    update();
}

void ScaleWidget::setMargin(int margin)
{
    m_margin = std::max(0, margin);
    layoutScale();
    updateGeometry();
    update();
}

void ScaleWidget::setBorderDist(int start, int end)
{
    if (start == m_borderDist[0] && end == m_borderDist[1])
        return;
    m_borderDist[0] = start;
    m_borderDist[1] = end;
    layoutScale();
    update();
}

void ScaleWidget::getBorderDistHint(int &start, int &end) const
{
    m_scaleDraw->labelOverhang(font(), start, end);
}

int ScaleWidget::dimForLength() const
{
    int dim = m_margin + int(std::ceil(m_scaleDraw->extent(font())));
    if (!m_title.isEmpty())
        dim += TitleSpacing + QFontMetrics(font()).height();
    return dim;
}

QSize ScaleWidget::sizeHint() const
{
    return minimumSizeHint();
}

QSize ScaleWidget::minimumSizeHint() const
{
    int start = 0;
    int end = 0;
    getBorderDistHint(start, end);
    const int length = std::max(start, m_borderDist[0]) + std::max(end, m_borderDist[1]) + 30;
    const int dim = dimForLength();
    return m_scaleDraw->orientation() == Qt::Vertical ? QSize(dim, length) : QSize(length, dim);
}

void ScaleWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutScale();
}

void ScaleWidget::layoutScale()
{
    const QRect r = contentsRect();
    const int start = m_borderDist[0];
    const int end = m_borderDist[1];
    switch (m_scaleDraw->alignment()) {
    case ScaleDraw::BottomScale:
        m_scaleDraw->move(QPointF(r.left() + start, r.top() + m_margin));
        m_scaleDraw->setLength(r.width() - start - end);
        break;
    case ScaleDraw::TopScale:
        m_scaleDraw->move(QPointF(r.left() + start, r.bottom() - m_margin));
        m_scaleDraw->setLength(r.width() - start - end);
        break;
    case ScaleDraw::LeftScale:
        m_scaleDraw->move(QPointF(r.right() - m_margin, r.top() + start));
        m_scaleDraw->setLength(r.height() - start - end);
        break;
    case ScaleDraw::RightScale:
        m_scaleDraw->move(QPointF(r.left() + m_margin, r.top() + start));
        m_scaleDraw->setLength(r.height() - start - end);
        break;
    }
}

void ScaleWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_scaleDraw->draw(&painter, palette());
    if (m_title.isEmpty())
        return;
    const QRect r = contentsRect();
    const int titleHeight = QFontMetrics(font()).height();
    painter.setPen(palette().color(QPalette::WindowText));
    switch (m_scaleDraw->alignment()) {
    case ScaleDraw::BottomScale:
        painter.drawText(QRect(r.left(), r.bottom() - titleHeight + 1, r.width(), titleHeight),
                         Qt::AlignCenter,
                         m_title);
        break;
    case ScaleDraw::TopScale:
        painter.drawText(
            QRect(r.left(), r.top(), r.width(), titleHeight), Qt::AlignCenter, m_title);
        break;
    case ScaleDraw::LeftScale:
    case ScaleDraw::RightScale: {
        // Read from bottom to top.
        const int x = m_scaleDraw->alignment() == ScaleDraw::LeftScale
                          ? r.left()
                          : r.right() - titleHeight + 1;
        painter.translate(x, r.bottom());
        painter.rotate(-90);
        painter.drawText(QRect(0, 0, r.height(), titleHeight), Qt::AlignCenter, m_title);
        break;
    }
    }
}

} // namespace Lzk
