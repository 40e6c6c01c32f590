#pragma once

#include <app/widgets/levelmeter.h>
#include <app/widgets/levelmeterinterface.h>

#include <QWidget>

namespace Lzk {

class ScaleDiv;
class ScaleDraw;
class ScaleWidget;

// A level meter with a scale beside it whose end ticks meet the ends of the bar.
class ScaleLevelMeter : public QWidget, public LevelMeterInterface
{
    Q_OBJECT
public:
    explicit ScaleLevelMeter(QWidget *parent = nullptr);

    void setRange(double minValue, double maxValue, int maxMajorSteps);
    void setScaleRange(double minValue, double maxValue, int maxMajorSteps);
    void setScaleDiv(const ScaleDiv &scaleDiv);
    // Takes ownership.
    void setScaleDraw(ScaleDraw *scaleDraw);
    void setTitle(const QString &title);
    void setOrientation(Qt::Orientation orientation);
    void setTightLayout(bool tight);
    void setSpacing(int spacing);

    void reset();
    void setLevel(double level) override;
    double level() const override;
    void setColorScheme(const QColor &low,
                        const QColor &mid,
                        const QColor &high,
                        double section) override;
    void setInverted(bool inverted);
    void setPeakHold(LevelMeter::PeakHoldMode mode);
    void setBarWidth(int width);
    void setCornerRadius(double radius);
    void setLeftSideUnrounded(bool unrounded);
    double emptyLevel() const;
    double fullLevel() const;

    ScaleWidget *scaleWidget() const { return m_scale; }
    LevelMeter *meter() const { return m_meter; }
    bool isTightLayout() const { return m_tightLayout; }
    Qt::Orientation orientation() const { return m_orientation; }

    // Aligns the scale's ends with the bar's; runs after every show.
    void adjustScaleBorders();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateBasicLayout();

    ScaleWidget *m_scale = nullptr; // child
    LevelMeter *m_meter = nullptr;  // child
    bool m_tightLayout = false;
    int m_spacing = 0;
    Qt::Orientation m_orientation = Qt::Vertical;
    bool m_inverted = false;
};

} // namespace Lzk
