#pragma once

#include "plottext.h"
#include "scalediv.h"
#include "scalemap.h"

#include <QPointF>

class QFont;
class QPainter;
class QPalette;

namespace Lzk {

// Draws the backbone, ticks and major tick labels of one axis. Subclasses change the labels.
class ScaleDraw
{
public:
    enum Alignment { BottomScale, TopScale, LeftScale, RightScale };

    static constexpr int MinorTickLength = 4;
    static constexpr int MediumTickLength = 6;
    static constexpr int MajorTickLength = 8;
    static constexpr int LabelSpacing = 4;

    virtual ~ScaleDraw() = default;

    void setAlignment(Alignment alignment) { m_alignment = alignment; }
    Alignment alignment() const { return m_alignment; }
    Qt::Orientation orientation() const;

    void setScaleDiv(const ScaleDiv &scaleDiv);
    const ScaleDiv &scaleDiv() const { return m_scaleDiv; }
    void setTransformation(ScaleMap::Transformation transformation);
    const ScaleMap &scaleMap() const { return m_map; }

    // Start of the backbone (its top or left end) and its length, in widget pixels.
    void move(const QPointF &position);
    void setLength(double length);
    QPointF position() const { return m_position; }
    double length() const { return m_length; }

    virtual PlotText label(double value) const;

    // Room the ticks and labels need across the backbone.
    double extent(const QFont &font) const;
    // Half of the first and last label along the backbone: how far they reach past its ends.
    void labelOverhang(const QFont &font, int &start, int &end) const;
    void draw(QPainter *painter, const QPalette &palette) const;

private:
    void updateMap();
    QRectF labelRect(const QFont &font, double value) const;

    Alignment m_alignment = BottomScale;
    ScaleDiv m_scaleDiv;
    ScaleMap m_map;
    QPointF m_position;
    double m_length = 0.0;
};

} // namespace Lzk
