#pragma once

#include "scaledraw.h"

#include <QWidget>

#include <memory>

namespace Lzk {

// One axis beside a canvas. Border distances keep the backbone's ends in line with the
// canvas or with any other widget the owner aligns it to.
class ScaleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ScaleWidget(ScaleDraw::Alignment alignment = ScaleDraw::LeftScale,
                         QWidget *parent = nullptr);
    ~ScaleWidget() override;

    // Takes ownership; alignment, division and transformation carry over.
    void setScaleDraw(ScaleDraw *scaleDraw);
    const ScaleDraw *scaleDraw() const { return m_scaleDraw.get(); }

    void setScaleDiv(const ScaleDiv &scaleDiv);
    const ScaleDiv &scaleDiv() const { return m_scaleDiv; }
    void setTransformation(ScaleMap::Transformation transformation);
    void setAlignment(ScaleDraw::Alignment alignment);
    ScaleDraw::Alignment alignment() const { return m_scaleDraw->alignment(); }

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    // Gap between the backbone and the canvas side of the widget.
    void setMargin(int margin);
    int margin() const { return m_margin; }

    // Start is the top of a vertical scale and the left end of a horizontal one.
    void setBorderDist(int start, int end);
    int startBorderDist() const { return m_borderDist[0]; }
    int endBorderDist() const { return m_borderDist[1]; }
    // How far the end labels reach past the backbone.
    void getBorderDistHint(int &start, int &end) const;
    // Thickness across the backbone.
    int dimForLength() const;

    // Places the backbone in the current geometry; a hidden widget gets no resize events.
    void layoutScale();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void scaleDivChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<ScaleDraw> m_scaleDraw;
    ScaleDiv m_scaleDiv;
    QString m_title;
    int m_margin = 2;
    int m_borderDist[2] = {0, 0};
};

} // namespace Lzk
