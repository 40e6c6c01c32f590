#include "eqmodel.h"

#include "eqcurve.h"

#include <app/core/logging.h>
#include <base/device/deviceenums.h>
#include <base/device/idtables.h>
#include <base/dsp/filters/filter.h>
#include <base/presetdsp/filteritems.h>
#include <base/presetdsp/presetfilters.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presettreeutils.h>
#include <base/presettree/tibaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <base/presettree/treeitemdescription.h>

#include <QScopeGuard>

#include <cmath>
#include <exception>

namespace Zkq {

namespace {

// Height of a band's handle on the chart: pass filters at their -3 dB corner, all-passes
// on the 0 dB line, the rest at the band gain.
double handleHeightDb(Lzk::Eqtype type, double gainDb)
{
    switch (type) {
    case Lzk::Eqtype::LowPass6:
    case Lzk::Eqtype::LowPass12:
    case Lzk::Eqtype::HighPass6:
    case Lzk::Eqtype::HighPass12:
        return -3.0;
    case Lzk::Eqtype::Allpass6:
    case Lzk::Eqtype::Allpass12:
        return 0.0;
    default:
        return gainDb;
    }
}

// The gain a handle drag stores: pass filters keep the fixed gain of their order (-6 dB for
// first, -12 dB for second order), all-passes 0 dB.
double storedDragGainDb(Lzk::Eqtype type, double gainDb)
{
    switch (type) {
    case Lzk::Eqtype::LowPass6:
    case Lzk::Eqtype::HighPass6:
        return -6.0;
    case Lzk::Eqtype::LowPass12:
    case Lzk::Eqtype::HighPass12:
        return -12.0;
    case Lzk::Eqtype::Allpass6:
    case Lzk::Eqtype::Allpass12:
        return 0.0;
    default:
        return gainDb;
    }
}

// 0.1 dB steps, halves away from zero.
double snapToTenthDb(double gainDb)
{
    const double tenths = gainDb * 10.0;
    const double sign = tenths > 0.0 ? 1.0 : (tenths < 0.0 ? -1.0 : 0.0);
    return std::trunc(tenths + 0.5 * sign) * 0.1;
}

QList<QPointF> curveOf(const Lzk::Filter &filter)
{
    const QList<double> &grid = eqFrequencyGridHz();
    QList<QPointF> points;
    points.reserve(grid.size());
    for (const double f : grid)
        points.append(QPointF(f, magnitudeDb(filter, f)));
    return points;
}

} // namespace

EqModel::EqModel(QObject *parent)
    : QObject(parent)
    , m_mainCurveDb(eqCurvePoints, 0.0)
{}

EqModel::~EqModel() = default;

void EqModel::initWithVirtualPreset(const Lzk::DeviceConfigRepo *dcr)
{
    if (!dcr) {
        qCWarning(lcQml) << "EqModel: no device configuration for the EQ preset";
        return;
    }
    try {
        QPointer<Lzk::DPreset> old = m_virtualPreset;
        m_virtualPreset = dcr->createEmptyPreset(Lzk::PresetTypes::VirtualMatrixEq, this);
        setAddress(m_virtualPreset, Lzk::TreeItemAddressHelper::in(0));
        delete old;
        updatePresetFromCcEqVal();
    } catch (const std::exception &e) {
        qCWarning(lcQml) << "EqModel: cannot make the EQ preset:" << e.what();
    }
}

QString EqModel::nameForEqType(int eqType) const
{
    if (!isReady())
        return {};
    const Lzk::TreeItemDescription *description
        = m_preset->itemDescriptionByTag(QStringLiteral("eqtype"));
    if (!description || eqType < 0 || eqType >= description->valueList().size())
        return {};
    return description->valueList().at(eqType);
}

QList<QPointF> EqModel::biquadCurve(int idx) const
{
    const Lzk::TreeItem *band = bandItem(idx, "biquadCurve");
    if (!band)
        return {};
    try {
        if (!band->childData(u"active", 0).toBool())
            return curveOf(Lzk::BypassFilter());
        return curveOf(*Lzk::buildFilterFromEqItem(band, Lzk::readSamplerate(m_preset)));
    } catch (const std::exception &e) {
        qCWarning(lcQml) << "EqModel::biquadCurve: band" << idx << e.what();
        return {};
    }
}

QString EqModel::eqTypeName(int idx) const
{
    const Lzk::TreeItem *band = bandItem(idx, "eqTypeName");
    if (!band)
        return {};
    const Lzk::TreeItem *type = band->childOrNull(u"eqtype", 0);
    return type ? type->stringValue() : QString();
}

QList<bool> EqModel::activeStates() const
{
    if (!isReady())
        return {};
    return Lzk::boolValuesForAddress(
        m_preset, Lzk::TIBAddr{m_address, "eq", Lzk::TIBAddr::Wildcard{}, "active"});
}

QList<QVariantMap> EqModel::handlePositions(const QList<int> &idxs) const
{
    if (!isReady())
        return {};
    QList<QVariantMap> positions;
    positions.reserve(idxs.size());
    for (const int idx : idxs) {
        const Lzk::TreeItem *band = bandItem(idx, "handlePositions");
        if (!band)
            continue;
        try {
            const double x = band->childData(u"frequency", 0).toDouble();
            const double y
                = handleHeightDb(Lzk::readEqtype(*band, 0), band->childData(u"gain", 0).toDouble());
            positions.append({{QStringLiteral("x"), x},
                              {QStringLiteral("y"), y},
                              {QStringLiteral("eqIdx"), idx}});
        } catch (const std::exception &e) {
            qCWarning(lcQml) << "EqModel::handlePositions: band" << idx << e.what();
        }
    }
    return positions;
}

double EqModel::quality(int idx) const
{
    if (!bandItem(idx, "quality"))
        return 0.0;
    try {
        return m_preset
            ->readValue(
                m_address.child(QStringLiteral("eq"), idx).child(QStringLiteral("quality"), 0))
            .toDouble();
    } catch (const std::exception &e) {
        qCWarning(lcQml) << "EqModel::quality: band" << idx << e.what();
        return 0.0;
    }
}

void EqModel::moveBiquadHandleTo(int idx, double freq, double gain)
{
    Lzk::TreeItem *band = bandItem(idx, "moveBiquadHandleTo");
    if (!band)
        return;
    try {
        band->setChildData(u"frequency", freq);
        const double stored = snapToTenthDb(storedDragGainDb(Lzk::readEqtype(*band, 0), gain));
        band->setChildData(u"gain", stored);
    } catch (const std::exception &e) {
        qCWarning(lcQml) << "EqModel::moveBiquadHandleTo: band" << idx << e.what();
    }
    updateMainCurve();
}

void EqModel::setActive(int idx, bool isActive)
{
    if (!writeBandValue(idx, "active", isActive, false, "setActive"))
        return;
    updateMainCurve();
    emit eqHandleIdsChanged();
}

void EqModel::setEqTypeId(int idx, int typeId)
{
    if (!writeBandValue(idx, "eqtype", typeId, false, "setEqTypeId"))
        return;
    updateMainCurve();
    emit eqTypeIdsChanged();
}

void EqModel::setQuality(int idx, double quality)
{
    // Cleaned, so the preset layer clamps it to the item's range.
    if (!writeBandValue(idx, "quality", quality, true, "setQuality"))
        return;
    updateMainCurve();
}

void EqModel::setNBands(int nBands)
{
    if (!boundItem("setNBands"))
        return;
    const QString eqTag = QStringLiteral("eq");
    try {
        const int old = m_preset->nChildren(m_address, eqTag);
        if (old == nBands)
            return;
        m_preset->setNChildren(m_address, eqTag, nBands);
        const QList<Lzk::TreeItem *> active = m_preset->itemsForAddress(
            Lzk::TIBAddr{m_address, "eq", Lzk::TIBAddr::Wildcard{}, "active"});
        for (qsizetype i = old; i < active.size(); ++i)
            active.at(i)->setData(true);
    } catch (const std::exception &e) {
        qCWarning(lcQml) << "EqModel::setNBands:" << nBands << e.what();
        return;
    }
    updateMainCurve();
    emit eqHandleIdsChanged();
    emit eqTypeIdsChanged();
}

QList<int> EqModel::eqTypesWithQ() const
{
    return Lzk::EqTypesWithQ;
}

QList<int> EqModel::eqTypesWithGain() const
{
    return Lzk::EqTypesWithGain;
}

void EqModel::setAddress(Lzk::DPreset *preset, const Lzk::TIAddr &addr)
{
    Lzk::DPreset *previous = m_preset.data();
    if (preset == previous && addr == m_address)
        return;
    const bool presetChanges = preset != previous;
    if (previous && presetChanges)
        disconnect(previous, nullptr, this, nullptr);
    m_preset = preset;
    m_address = addr;
    updateMainCurve();
    if (presetChanges && preset) {
        connect(preset, &Lzk::DPreset::structureChanged, this, [this](const Lzk::TIAddr &parent) {
            handleStructureChange(parent);
        });
        connect(preset, &Lzk::DPreset::presetChanged, this, &EqModel::eqHandleIdsChanged);
    }
    if (presetChanges)
        emit isReadyChanged();
}

void EqModel::updateMainCurve()
{
    const Lzk::TreeItem *item = isReady() ? m_preset->itemForAddressOrNull(m_address) : nullptr;
    if (!item) {
        m_mainCurveDb.fill(0.0);
        emit mainCurveChanged();
        return;
    }
    const QList<double> &grid = eqFrequencyGridHz();
    QList<double> gains(grid.size());
    try {
        const double samplerate = Lzk::readSamplerate(m_preset);
        Lzk::SerialFilter chain;
        const QList<Lzk::TreeItem *> bands = item->childrenByXmlTag(u"eq");
        for (const Lzk::TreeItem *band : bands) {
            if (band->childData(u"active", 0).toBool())
                chain.filters.push_back(Lzk::buildFilterFromEqItem(band, samplerate));
        }
        for (qsizetype i = 0; i < grid.size(); ++i)
            gains[i] = magnitudeDb(chain, grid.at(i));
    } catch (const std::exception &e) {
        qCWarning(lcQml) << "EqModel: main curve of" << m_address.toString() << e.what();
        return;
    }
    m_mainCurveDb = gains;
    emit mainCurveChanged();
    emit eqChanged();
}

void EqModel::updatePresetFromCcEqVal()
{
    Lzk::TreeItem *item = boundItem("updatePresetFromCcEqVal");
    if (!item)
        return;
    m_writing = true;
    const auto clearWriting = qScopeGuard([this] { m_writing = false; });
    try {
        const QString eqTag = QStringLiteral("eq");
        item->resizeChildArray(eqTag, m_eq.nBands());
        const QList<Lzk::TreeItem *> bands = item->childrenByXmlTag(eqTag);
        for (qsizetype i = 0; i < bands.size(); ++i)
            m_eq.writeToTreeItem(int(i), *bands.at(i));
    } catch (const std::exception &e) {
        qCWarning(lcQml) << "EqModel: cannot write the EQ value into" << m_address.toString()
                         << e.what();
    }
    emit eqHandleIdsChanged();
    emit eqTypeIdsChanged();
    updateMainCurve();
}

QList<QPointF> EqModel::mainCurve() const
{
    const QList<double> &grid = eqFrequencyGridHz();
    QList<QPointF> points;
    points.reserve(grid.size());
    for (qsizetype i = 0; i < grid.size(); ++i)
        points.append(QPointF(grid.at(i), m_mainCurveDb.at(i)));
    return points;
}

Lzk::CusConEqValue EqModel::eq() const
{
    if (!isReady())
        return {};
    const Lzk::TreeItem *item = boundItem("eq");
    if (!item)
        return {};
    try {
        const std::vector<Lzk::BiquadParamExt> bands = Lzk::toBiquadParamExts(item);
        return Lzk::CusConEqValue(
            std::make_unique<const Lzk::CusConEqValue::Bands>(bands.begin(), bands.end()));
    } catch (const std::exception &e) {
        qCWarning(lcQml) << "EqModel: cannot read the EQ of" << m_address.toString() << e.what();
        return {};
    }
}

void EqModel::setEq(const Lzk::CusConEqValue &eq)
{
    m_eq = eq;
    if (isReady())
        updatePresetFromCcEqVal();
}

QList<int> EqModel::eqHandleIds() const
{
    const QList<bool> active = activeStates();
    QList<int> ids;
    for (qsizetype i = 0; i < active.size(); ++i) {
        if (active.at(i))
            ids.append(int(i));
    }
    return ids;
}

QList<int> EqModel::eqTypeIds() const
{
    if (!isReady())
        return {};
    return Lzk::TreeItemAddressHelper::readList<int>(
        m_preset, Lzk::TIBAddr{m_address, "eq", Lzk::TIBAddr::Wildcard{}, "eqtype"});
}

Lzk::TreeItem *EqModel::boundItem(const char *operation) const
{
    if (!isReady()) {
        qCWarning(lcQml) << "EqModel:" << operation << "called before the model is bound";
        return nullptr;
    }
    Lzk::TreeItem *item = m_preset->itemForAddressOrNull(m_address);
    if (!item)
        qCWarning(lcQml) << "EqModel:" << operation << "finds no item at" << m_address.toString();
    return item;
}

Lzk::TreeItem *EqModel::bandItem(int idx, const char *operation) const
{
    const Lzk::TreeItem *item = boundItem(operation);
    if (!item)
        return nullptr;
    Lzk::TreeItem *band = item->childOrNull(u"eq", idx);
    if (!band)
        qCWarning(lcQml) << "EqModel:" << operation << "finds no band" << idx << "under"
                         << m_address.toString();
    return band;
}

bool EqModel::writeBandValue(
    int idx, const char *tag, const QVariant &value, bool clean, const char *operation)
{
    if (!bandItem(idx, operation))
        return false;
    try {
        m_preset->writeValue(
            m_address.child(QStringLiteral("eq"), idx).child(QString::fromLatin1(tag), 0),
            value,
            clean);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcQml) << "EqModel:" << operation << "band" << idx << e.what();
        return false;
    }
}

void EqModel::handleStructureChange(const Lzk::TIAddr &parent)
{
    if (m_writing || !m_address.isDescendantOf(parent))
        return;
    emit eqHandleIdsChanged();
    emit eqChanged();
}

} // namespace Zkq
