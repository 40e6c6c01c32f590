#pragma once

#include <base/binary/cuscon/cusconeqvalue.h>
#include <base/config/deviceconfigrepo.h>
#include <base/presettree/tiaddr.h>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantMap>

namespace Lzk {
class DPreset;
class TreeItem;
enum class ChangeType : int;
} // namespace Lzk

namespace Zkq {

// The dashboard's parametric EQ: binds to a preset item whose "eq" children are the bands,
// computes the curves the chart draws and edits the bands in place. The custom-controller EQ
// value goes in through `eq` and is read back from the preset.
//
// Band operations on a model that is not bound, whose item is gone, or with a band index
// that does not exist, change nothing and log a warning; nothing they call throws past them.
class EqModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<int> eqHandleIds READ eqHandleIds NOTIFY eqHandleIdsChanged)
    Q_PROPERTY(QList<int> eqTypeIds READ eqTypeIds NOTIFY eqTypeIdsChanged)
    Q_PROPERTY(QList<QPointF> mainCurve READ mainCurve NOTIFY mainCurveChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
    Q_PROPERTY(Lzk::CusConEqValue eq READ eq WRITE setEq NOTIFY eqChanged)
public:
    explicit EqModel(QObject *parent = nullptr);
    ~EqModel() override;

    // Binds to input 0 of a new, empty EQ editing preset that this model owns, then writes
    // the held EQ value into it.
    Q_INVOKABLE void initWithVirtualPreset(const Lzk::DeviceConfigRepo *dcr);
    // Empty when not bound or for an id outside the definitions' list.
    Q_INVOKABLE QString nameForEqType(int eqType) const;
    Q_INVOKABLE QList<QPointF> biquadCurve(int idx) const;
    Q_INVOKABLE QString eqTypeName(int idx) const;
    Q_INVOKABLE QList<bool> activeStates() const;
    // Maps {"x": frequency, "y": handle height in dB, "eqIdx": idx}, in the order asked.
    Q_INVOKABLE QList<QVariantMap> handlePositions(const QList<int> &idxs) const;
    Q_INVOKABLE double quality(int idx) const;
    // Pass and all-pass bands store the fixed gain of their type; others the dragged gain,
    // snapped to 0.1 dB.
    Q_INVOKABLE void moveBiquadHandleTo(int idx, double freq, double gain);
    Q_INVOKABLE void setActive(int idx, bool isActive);
    Q_INVOKABLE void setEqTypeId(int idx, int typeId);
    Q_INVOKABLE void setQuality(int idx, double quality);
    // New bands are switched on.
    Q_INVOKABLE void setNBands(int nBands);
    Q_INVOKABLE QList<int> eqTypesWithQ() const;
    Q_INVOKABLE QList<int> eqTypesWithGain() const;

    // The preset is not owned; its destruction leaves the model unbound.
    void setAddress(Lzk::DPreset *preset, const Lzk::TIAddr &addr);
    void updateMainCurve();
    void updatePresetFromCcEqVal();

    QList<QPointF> mainCurve() const;
    bool isReady() const { return !m_preset.isNull(); }
    Lzk::CusConEqValue eq() const;
    void setEq(const Lzk::CusConEqValue &eq);
    QList<int> eqHandleIds() const;
    QList<int> eqTypeIds() const;

signals:
    void eqHandleIdsChanged();
    void eqTypeIdsChanged();
    void mainCurveChanged();
    void eqChanged();
    void isReadyChanged();

private:
    // The bound item, or null with a warning naming the operation.
    Lzk::TreeItem *boundItem(const char *operation) const;
    Lzk::TreeItem *bandItem(int idx, const char *operation) const;
    // Writes a child of the band through the preset; false, with a warning, when it cannot.
    bool writeBandValue(
        int idx, const char *tag, const QVariant &value, bool clean, const char *operation);
    void handleStructureChange(const Lzk::TIAddr &parent);

    QPointer<Lzk::DPreset> m_preset;        // not owned, except m_virtualPreset
    QPointer<Lzk::DPreset> m_virtualPreset; // child of this
    Lzk::TIAddr m_address;
    QList<double> m_mainCurveDb;
    bool m_writing = false; // our own writes do not count as outside structure changes
    Lzk::CusConEqValue m_eq;
};

} // namespace Zkq
