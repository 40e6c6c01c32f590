#pragma once

#include <QObject>
#include <QPointer>

#include <array>

namespace Lzk {
class Device;
class TIAddr;
} // namespace Lzk

namespace Lzl {

// Device-data extension record 5: per channel, one bit in each set. Gain overflow comes
// before delay overflow on both sides.
struct tDeviceDataResourceState
{
    static constexpr qsizetype byteSize = 66;
    static constexpr quint8 ItemType = 5;

    quint8 itemType = ItemType;
    quint8 itemSize = quint8(byteSize);
    quint64 inputControllable = 0;
    quint64 inputGainOverflow = 0;
    quint64 inputDelayOverflow = 0;
    quint64 inputBiquadConflict = 0;
    quint64 outputControllable = 0;
    quint64 outputGainOverflow = 0;
    quint64 outputDelayOverflow = 0;
    quint64 outputBiquadConflict = 0;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.itemType,
           r.itemSize,
           r.inputControllable,
           r.inputGainOverflow,
           r.inputDelayOverflow,
           r.inputBiquadConflict,
           r.outputControllable,
           r.outputGainOverflow,
           r.outputDelayOverflow,
           r.outputBiquadConflict);
    }
};

// What a device last reported about its channels' custom-controller resources: whether a
// channel can be controlled and whether the controllers on it overflow its gain or delay
// resources or conflict on its biquads.
class DeviceResourceState final : public QObject
{
    Q_OBJECT
public:
    static constexpr int nChannels = 64;

    // Reads the device's record at once and again after every device-data change.
    explicit DeviceResourceState(Lzk::Device *device, QObject *parent = nullptr);

    void updateFromDde();

    // The channel is the last step of the address: its tag "input" (exactly) picks the input
    // sets, any other tag the output sets. An address without steps or a channel outside
    // 0 to 63 answers false.
    bool isControllable(const Lzk::TIAddr &address) const;
    bool hasDelayOverflow(const Lzk::TIAddr &address) const;
    bool hasGainOverflow(const Lzk::TIAddr &address) const;
    bool hasBiquadConflict(const Lzk::TIAddr &address) const;

signals:
    void changed();

private:
    struct ChannelSets
    {
        quint64 controllable = 0;
        quint64 delayOverflow = 0;
        quint64 gainOverflow = 0;
        quint64 biquadConflict = 0;

        friend bool operator==(const ChannelSets &, const ChannelSets &) = default;
    };

    bool bitFor(const Lzk::TIAddr &address, quint64 ChannelSets::*set, const char *query) const;

    QPointer<Lzk::Device> m_device; // not owned
    ChannelSets m_inputs;
    ChannelSets m_outputs;
};

} // namespace Lzl
