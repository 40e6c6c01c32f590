#pragma once

#include "levelmeterinterface.h"

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <QWidget>

#include <functional>

namespace Lzk {

// Bar meter: rises show at once, falls decay linearly, the highest recent peak is held as a
// marker and turns the background to the alarm brush while it is at full scale.
class LevelMeter : public QWidget, public LevelMeterInterface
{
    Q_OBJECT
    Q_PROPERTY(QBrush background MEMBER m_background)
    Q_PROPERTY(QBrush backgroundAlarm MEMBER m_backgroundAlarm)
    Q_PROPERTY(QColor textColour MEMBER m_textColour)
    Q_PROPERTY(int textPadding MEMBER m_textPadding)
public:
    enum PeakHoldMode { NoHold = 0, Hold = 1, HoldWithClipLatch = 2 };
    Q_ENUM(PeakHoldMode)

    // Milliseconds between redraws of a live meter; set once at start-up (1 to 1000).
    static inline int RedrawInterval = 20;
    // Normalised units per millisecond: full scale falls to empty in 5 s.
    static constexpr double DecayRatePerMs = 0.0002;
    static constexpr qint64 PeakHoldMs = 2000;

    // Milliseconds of a monotonic clock; tests drive their own.
    using Clock = std::function<qint64()>;

    explicit LevelMeter(QWidget *parent = nullptr);

    double level() const override;
    void setLevel(double level) override;
    void setColorScheme(const QColor &low, const QColor &mid, const QColor &high, double section) override;

    void setRange(double a, double b);
    void setInverted(bool inverted);
    void setOrientation(Qt::Orientation orientation);
    void setWidth(int width);
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    void setInlineText(const QString &text) { m_inlineText = text; }
    void setPeakHold(PeakHoldMode mode) { m_peakHoldMode = mode; }
    void setLeftSideUnrounded(bool unrounded) { m_leftSideUnrounded = unrounded; }

    double emptyLevel() const { return m_emptyLevel; }
    double fullLevel() const { return m_fullLevel; }
    // Normalised, for the marker and the alarm background.
    double heldPeak() const { return m_heldPeak; }
    bool isAlarmShown() const { return m_heldPeak >= 1.0; }
    bool isRedrawTimerActive() const { return m_timerId != 0; }

    void reset();
    void updatePeakHoldLevel();
    void updateTimerState();

    void setClock(Clock clock);
    // One step of the redraw timer.
    void redrawTick();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateShape();
    qint64 now() const;
    QRectF barPart(const QRectF &r, double fraction) const;
    void fillRoundedBar(QPainter &painter, const QRectF &rect, const QBrush &brush) const;

    int m_barWidth = 10;
    double m_emptyLevel = 0.0;
    double m_fullLevel = 1.0;
    bool m_inverted = false;
    double m_peakLevel = 0.0;
    double m_currentLevel = 0.0;
    double m_decayRate = DecayRatePerMs;
    double m_heldPeak = 0.0;
    double m_cornerRadius = 0.0;
    bool m_leftSideUnrounded = false;
    QString m_inlineText;
    int m_textPadding = 4;
    PeakHoldMode m_peakHoldMode = Hold;
    int m_timerId = 0;
    qint64 m_decayStartMs = 0;
    qint64 m_peakHoldStartMs = 0;
    QBrush m_background{Qt::black};
    QBrush m_backgroundAlarm{Qt::darkRed};
    QColor m_textColour{Qt::white};
    double m_colourSection = 0.8;
    QColor m_lowColour{Qt::darkGreen};
    QColor m_midColour{Qt::yellow};
    QColor m_highColour{Qt::red};
    QLinearGradient m_gradient;
    Qt::Orientation m_orientation = Qt::Vertical;
    Clock m_clock;
};

} // namespace Lzk
