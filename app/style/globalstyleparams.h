#pragma once

#include <QBrush>
#include <QColor>
#include <QGradientStops>
#include <QHash>
#include <QIcon>
#include <QPen>
#include <QWidget>

#include <memory>
#include <utility>

namespace Lzk {

// Colours of a monochrome icon; the icon provider gives the values their meaning.
enum class IconColourScheme : int { Scheme0 = 0, Scheme1 = 1, Scheme2 = 2, Scheme3 = 3, Scheme4 = 4 };

inline size_t qHash(IconColourScheme scheme, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(scheme), seed);
}

// Every colour, brush, size and icon that depends on the visual style. A hidden widget: the
// application style sheet assigns its properties with qproperty- declarations in the
// Lzk--GlobalStyleParams rule.
class GlobalStyleParams final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor linkIndicatorInSync MEMBER m_linkIndicatorInSync)
    Q_PROPERTY(QColor linkIndicatorSyncing MEMBER m_linkIndicatorSyncing)
    Q_PROPERTY(QColor linkIndicatorOutOfSync MEMBER m_linkIndicatorOutOfSync)
    Q_PROPERTY(QColor meterLevelLow MEMBER m_meterLevelLow)
    Q_PROPERTY(QColor meterLevelMid MEMBER m_meterLevelMid)
    Q_PROPERTY(QColor meterLevelLimit MEMBER m_meterLevelLimit)
    Q_PROPERTY(QColor meterLevelMuteLow MEMBER m_meterLevelMuteLow)
    Q_PROPERTY(QColor meterLevelMuteMid MEMBER m_meterLevelMuteMid)
    Q_PROPERTY(QColor meterLevelMuteLimit MEMBER m_meterLevelMuteLimit)
    Q_PROPERTY(QColor meterLevelLimiterLow MEMBER m_meterLevelLimiterLow)
    Q_PROPERTY(QColor meterLevelLimiterMid MEMBER m_meterLevelLimiterMid)
    Q_PROPERTY(QColor meterBackground MEMBER m_meterBackground)
    Q_PROPERTY(double meterLevelColourSection MEMBER m_meterLevelColourSection)
    Q_PROPERTY(QColor semiAlertFontColor MEMBER m_semiAlertFontColor)
    Q_PROPERTY(QColor alertFontColor MEMBER m_alertFontColor)
    Q_PROPERTY(QColor tableFontColourWeak MEMBER m_tableFontColourWeak)
    Q_PROPERTY(QColor weakFontColor MEMBER m_weakFontColor)
    Q_PROPERTY(QColor linkFontColor MEMBER m_linkFontColor)
    Q_PROPERTY(QColor highlightFontColour MEMBER m_highlightFontColour)
    Q_PROPERTY(QColor highlightFontBgColour MEMBER m_highlightFontBgColour)
    Q_PROPERTY(QColor delayAlignColourReference MEMBER m_delayAlignColourReference)
    Q_PROPERTY(QColor delayAlignColourIrrelevant MEMBER m_delayAlignColourIrrelevant)
    Q_PROPERTY(QColor delayAlignColourContributing MEMBER m_delayAlignColourContributing)
    Q_PROPERTY(QColor delayAlignColourIncorrect MEMBER m_delayAlignColourIncorrect)
    Q_PROPERTY(QColor eqTableHoverBorder MEMBER m_eqTableHoverBorder)
    Q_PROPERTY(int eqTableIconSize MEMBER m_eqTableIconSize)
    Q_PROPERTY(QColor listenerObjectBorder MEMBER m_listenerObjectBorder)
    Q_PROPERTY(QColor listenerObjectBorderActive MEMBER m_listenerObjectBorderActive)
    Q_PROPERTY(QColor drawOnButtonColour MEMBER m_drawOnButtonColour)
    Q_PROPERTY(QColor primaryCurveColour MEMBER m_primaryCurveColour)
    Q_PROPERTY(QColor devCtlCusConCurveColour MEMBER m_devCtlCusConCurveColour)
    Q_PROPERTY(QBrush tableRadioCheckedBrush MEMBER m_tableRadioCheckedBrush)
    Q_PROPERTY(QBrush tableRadioHoveredBrush MEMBER m_tableRadioHoveredBrush)
    Q_PROPERTY(QColor colourCycleBaseColour MEMBER m_colourCycleBaseColour)
    Q_PROPERTY(double colourCycleHueDistance MEMBER m_colourCycleHueDistance)
    Q_PROPERTY(QColor octaveCycleBaseColour MEMBER m_octaveCycleBaseColour)
    Q_PROPERTY(QColor octaveCycleHighlightColour MEMBER m_octaveCycleHighlightColour)
    Q_PROPERTY(int defaultCornerRadius MEMBER m_defaultCornerRadius)
    Q_PROPERTY(int perceptualBrightnessThreshold MEMBER m_perceptualBrightnessThreshold)
    Q_PROPERTY(QBrush mappingColourMap MEMBER m_mappingColourMap)
    Q_PROPERTY(QBrush blockItemBackgroundBrush MEMBER m_blockItemBackgroundBrush)
public:
    class IconProvider
    {
    public:
        virtual QIcon icon(const QString &name, IconColourScheme scheme, const QString &extra) = 0;
        virtual QIcon iconSvg(const QString &name, IconColourScheme scheme, const QString &extra) = 0;
        virtual QIcon muteButtonIcon() = 0;
        virtual QIcon eqTableIcon(int index, bool flag) = 0;
        virtual QByteArray iconSvgBytes(const QString &name, IconColourScheme scheme, QIcon::Mode mode) = 0;
        virtual ~IconProvider() = default;
    };

    // Null after the object was destroyed at exit.
    static GlobalStyleParams *instance();
    // Applies the sheet (properties carry its values on return) and replaces the provider;
    // cached icons stay.
    static void init(const QString &styleSheet,
                     const QString &reportStyleSheet,
                     std::unique_ptr<IconProvider> provider);
    static bool isInitialized() { return s_isInitialized; }
    static constexpr QSize SingleRowPlotCtlButtonSize{20, 20};

    ~GlobalStyleParams() override;

    QColor linkIndicatorInSync() const { return m_linkIndicatorInSync; }
    QColor linkIndicatorSyncing() const { return m_linkIndicatorSyncing; }
    QColor linkIndicatorOutOfSync() const { return m_linkIndicatorOutOfSync; }
    QColor meterLevelLow() const { return m_meterLevelLow; }
    QColor meterLevelMid() const { return m_meterLevelMid; }
    QColor meterLevelLimit() const { return m_meterLevelLimit; }
    QColor meterLevelLimiterLow() const { return m_meterLevelLimiterLow; }
    QColor meterLevelLimiterMid() const { return m_meterLevelLimiterMid; }
    QColor meterBackground() const { return m_meterBackground; }
    QColor semiAlertFontColor() const { return m_semiAlertFontColor; }
    QColor alertFontColor() const { return m_alertFontColor; }
    QColor tableFontColourWeak() const { return m_tableFontColourWeak; }
    QColor weakFontColor() const { return m_weakFontColor; }
    QColor linkFontColor() const { return m_linkFontColor; }
    QColor highlightFontColour() const { return m_highlightFontColour; }
    QColor highlightFontBgColour() const { return m_highlightFontBgColour; }
    QColor delayAlignColourReference() const { return m_delayAlignColourReference; }
    QColor delayAlignColourIrrelevant() const { return m_delayAlignColourIrrelevant; }
    QColor delayAlignColourContributing() const { return m_delayAlignColourContributing; }
    QColor delayAlignColourIncorrect() const { return m_delayAlignColourIncorrect; }
    QColor eqTableHoverBorder() const { return m_eqTableHoverBorder; }
    int eqTableIconSize() const { return m_eqTableIconSize; }
    QColor listenerObjectBorder() const { return m_listenerObjectBorder; }
    QColor listenerObjectBorderActive() const { return m_listenerObjectBorderActive; }
    QColor drawOnButtonColour() const { return m_drawOnButtonColour; }
    QColor primaryCurveColour() const { return m_primaryCurveColour; }
    QBrush tableRadioCheckedBrush() const { return m_tableRadioCheckedBrush; }
    QBrush tableRadioHoveredBrush() const { return m_tableRadioHoveredBrush; }
    int defaultCornerRadius() const { return m_defaultCornerRadius; }
    QBrush blockItemBackgroundBrush() const { return m_blockItemBackgroundBrush; }
    QString reportStyleSheet() const { return m_reportStyleSheet; }

    QColor getColour(int i) const;
    QColor getOctaveColour(int i, bool highlighted) const;
    QGradientStops mappingGradientStops() const;
    QColor fontColourForBackground(const QColor &background) const;
    static float perceptualBrightness(const QColor &colour);
    static QPen aimLinePen(const QColor &colour, bool highlighted);
    static std::pair<QPen, QBrush> eqCurveStyle(const QColor &colour);
    static QColor eqCurveColourForListener(const QColor &colour);
    static QPen weakenPen(QPen pen);
    static QColor colorBetween(const QColor &a, const QColor &b, double t);
    QPen devCtlCusConCurvePen() const;

    QIcon icon(const QString &name, IconColourScheme scheme, const QString &extra = {}) const;
    QIcon iconSvg(const QString &name, IconColourScheme scheme, const QString &extra = {}) const;
    QByteArray iconSvgBytes(const QString &name, IconColourScheme scheme, QIcon::Mode mode) const;
    QIcon eqTableIcon(int index, bool flag) const;
    QIcon muteButtonIcon() const { return m_muteButtonIcon; }

private:
    GlobalStyleParams();

    using IconKey = std::pair<QString, IconColourScheme>;

    QColor m_linkIndicatorInSync = QColor(Qt::green);
    QColor m_linkIndicatorSyncing = QColor(Qt::yellow);
    QColor m_linkIndicatorOutOfSync = QColor(Qt::red);
    QColor m_meterLevelLow = QColor(Qt::darkGreen);
    QColor m_meterLevelMid = QColor(Qt::green);
    QColor m_meterLevelLimit = QColor(Qt::red);
    QColor m_meterLevelMuteLow = QColor(80, 80, 80);
    QColor m_meterLevelMuteMid = QColor(100, 100, 100);
    QColor m_meterLevelMuteLimit = QColor(120, 120, 120);
    QColor m_meterLevelLimiterLow = QColor(Qt::yellow);
    QColor m_meterLevelLimiterMid = QColor(Qt::yellow);
    QColor m_meterBackground = QColor(Qt::black);
    double m_meterLevelColourSection = 0.67;
    QColor m_semiAlertFontColor = QColor(Qt::darkYellow);
    QColor m_alertFontColor = QColor(Qt::red);
    QColor m_tableFontColourWeak = QColor(Qt::gray);
    QColor m_weakFontColor = QColor(Qt::gray);
    QColor m_linkFontColor = QColor(Qt::blue);
    QColor m_highlightFontColour = QColor(Qt::black);
    QColor m_highlightFontBgColour = QColor(Qt::white);
    QColor m_delayAlignColourReference = QColor(Qt::white);
    QColor m_delayAlignColourIrrelevant = QColor(Qt::gray);
    QColor m_delayAlignColourContributing = QColor(Qt::blue);
    QColor m_delayAlignColourIncorrect = QColor(Qt::red);
    QColor m_eqTableHoverBorder = QColor(Qt::blue);
    int m_eqTableIconSize = 20;
    QColor m_listenerObjectBorder = QColor(Qt::lightGray);
    QColor m_listenerObjectBorderActive = QColor(Qt::white);
    QColor m_drawOnButtonColour = QColor(Qt::black);
    QColor m_primaryCurveColour = QColor(Qt::white);
    QColor m_devCtlCusConCurveColour = QColor(Qt::yellow);
    QBrush m_tableRadioCheckedBrush = QBrush(Qt::white);
    QBrush m_tableRadioHoveredBrush = QBrush(Qt::gray);
    QColor m_colourCycleBaseColour = QColor(Qt::yellow);
    double m_colourCycleHueDistance = 97.5;
    QColor m_octaveCycleBaseColour = QColor::fromHsv(330, 160, 190);
    QColor m_octaveCycleHighlightColour = QColor::fromHsv(330, 160, 220);
    int m_defaultCornerRadius = 0;
    int m_perceptualBrightnessThreshold = 150;
    QBrush m_mappingColourMap = QBrush(Qt::white);
    QBrush m_blockItemBackgroundBrush = QBrush(Qt::black);

    std::unique_ptr<IconProvider> m_provider;
    QIcon m_muteButtonIcon;
    mutable QHash<IconKey, QIcon> m_iconCache;
    mutable QHash<IconKey, QByteArray> m_svgBytesCache;
    mutable QHash<std::pair<int, bool>, QIcon> m_eqIconCache;
    QString m_reportStyleSheet;
    static inline bool s_isInitialized = false;
};

} // namespace Lzk
