#pragma once

#include <base/device/deviceenums.h>
#include <base/device/deviceids.h>

#include <QList>
#include <QMap>

namespace Lzk {

// One hardware output: the logical channel driving it (-1: none) and its polarity.
// Two outputs of one source with opposite polarity form a bridged channel.
struct HwOutRoute
{
    qint32 source = -1;
    bool phaseInvert = false;

    friend bool operator==(const HwOutRoute &, const HwOutRoute &) = default;
};

// Mode 0: all outputs single-ended; 1: first pair bridged; 2: third and fourth bridged;
// 3: both pairs bridged; 4: customRouting (index = hardware output). Other numbers are
// supported by no module.
struct ExtendedBridgingMode
{
    static constexpr qint32 CustomRouting = 4;

    qint32 mode = 0;
    QList<HwOutRoute> customRouting;

    friend bool operator==(const ExtendedBridgingMode &, const ExtendedBridgingMode &) = default;
};

// Electrical limits of the amplifier stage behind a module's outputs, grouped into
// logical channels for a bridging mode. Values come from a built-in table per module.
class AmplifierCharacteristic final
{
public:
    struct ChannelData
    {
        QMap<double, double> powerTable; // load in ohm -> maximum power in W
        double minImpedanceOhm = 0.0;
        double voltageGainDb = 0.0;
        double dacOutDbu = 0.0;

        // A null power table equals an empty one.
        friend bool operator==(const ChannelData &, const ChannelData &) = default;
    };
    // Key: hardware outputs; one element is that output alone, two a bridged pair, the
    // empty key the single channel of modules whose output count the user sets.
    using ChannelTable = QMap<QList<int>, ChannelData>;

    // Built once during static initialisation; never changed.
    static const QMap<DeviceTypeId, ChannelTable> &ChannelDataByDevice;
    static QMap<DeviceTypeId, ChannelTable> buildChannelData();

    // Keeps the mode even when the module does not support it (no channels then).
    AmplifierCharacteristic(DeviceTypeId moduleType, const ExtendedBridgingMode &mode);

    // Falls back to mode 0 when the module does not support the mode.
    void setModuleType(DeviceTypeId moduleType, ExtendedBridgingMode mode);
    static bool isBridgingModeSupportedForDevice(DeviceTypeId moduleType,
                                                 const ExtendedBridgingMode &mode);

    DeviceTypeId moduleType() const noexcept { return m_moduleType; }
    const ExtendedBridgingMode &bridgingMode() const noexcept { return m_bridgingMode; }
    const QList<ChannelData> &channels() const noexcept { return m_channels; }

    void updateChannels();
    QList<ChannelData> buildChannels() const;
    QList<HwOutRoute> hwOutRouting() const;

    // Out-of-range channels give a default ChannelData; modules with a user-set output
    // count answer every index with their single channel.
    ChannelData channel(int channel) const;
    // Maximum power into loadOhm, interpolated linearly in conductance.
    double power(int channel, double loadOhm) const;
    double minImpedance(int channel) const;
    double voltageGain_dB(int channel) const;
    double dacOut_dBu(int channel) const;
    double maxVCorrection() const;
    double maxV(int channel) const;

    bool isUserAmp() const;
    bool isUserDac() const;
    bool isNOutputsUserConfigurable() const;
    int nOutputs() const;
    int nOutputsMax() const;
    double adcInDefault_dBu() const;
    QList<Inputtype> availableInputs(bool withoutExtraUserInputs) const;
    QList<Inputtype> availablePhysicalInputs() const;

    static bool mayBeBridged(DeviceTypeId moduleType, const QList<int> &hwOutputs);
    static bool mayBeCombined(DeviceTypeId moduleType, const QList<int> &hwOutputs);

private:
    DeviceTypeId m_moduleType;
    ExtendedBridgingMode m_bridgingMode;
    QList<ChannelData> m_channels;
};

} // namespace Lzk
