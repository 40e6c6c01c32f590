#pragma once

#include <base/binary/dsprecords.h>
#include <base/dsp/filters/biquadfilter.h>

#include <QList>
#include <QObject>
#include <qqmlintegration.h>

#include <memory>
#include <utility>

namespace Lzk {

class AbstractPresetDescriptionRepo;
class DPreset;
class PresetDescription;
class TreeItem;

// A gain control's value.
class CusConGainValue
{
    Q_GADGET
    QML_VALUE_TYPE(cusConGain)
    QML_UNCREATABLE("Value types cannot be created.")
    Q_PROPERTY(bool isMute MEMBER isMute)
    Q_PROPERTY(double gain MEMBER gain)
public:
    bool isMute = false;
    double gain = 0.0; // dB

    // Gains within a relative 1e-12 count as equal.
    friend bool operator==(const CusConGainValue &a, const CusConGainValue &b);
};

// A parametric EQ control's value: bands shared by all copies, never changed once built. A
// value without a band list is invalid and unlike an empty list equals nothing, not even
// itself.
class CusConEqValue
{
    Q_GADGET
    QML_VALUE_TYPE(cusConEq)
    QML_UNCREATABLE("Value types cannot be created.")
    Q_PROPERTY(int nBands READ nBands CONSTANT)
public:
    // A band and whether it is active.
    using Band = std::pair<BiquadParam, bool>;
    using Bands = QList<Band>;

    CusConEqValue() = default;
    explicit CusConEqValue(std::unique_ptr<const Bands> bands);

    bool hasBands() const { return bool(m_bands); }
    int nBands() const { return m_bands ? int(m_bands->size()) : 0; }
    // Empty for the invalid value.
    Bands bands() const { return m_bands ? *m_bands : Bands(); }

    // Through the item descriptions of the EQ editing preset type.
    QList<tBiquad> toBinary(const AbstractPresetDescriptionRepo &repo) const;
    // Throws IllegalCusConValue for an unmarked record or an EQ type above 10.
    static CusConEqValue fromBinary(const QList<tBiquad> &records,
                                    const AbstractPresetDescriptionRepo &repo);
    // n inactive default bands.
    static CusConEqValue buildZeroEq(int nBands);

    // The "eq" items of input 0 of the device of an EQ editing preset.
    static CusConEqValue fromVmPreset(const DPreset &preset);
    std::unique_ptr<DPreset> toVmPreset(const AbstractPresetDescriptionRepo &repo) const;
    // Throws std::out_of_range for an index outside the bands.
    void writeToTreeItem(int index, TreeItem &eq) const;

    friend bool operator==(const CusConEqValue &a, const CusConEqValue &b);

private:
    std::shared_ptr<const Bands> m_bands;
};

// The description of the preset type in which EQ values are edited; throws Exception when
// the repository has none.
const PresetDescription &eqEditingDescription(const AbstractPresetDescriptionRepo &repo);

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::CusConGainValue)
Q_DECLARE_METATYPE(Lzk::CusConEqValue)
