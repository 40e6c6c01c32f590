#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>

#include <array>
#include <bitset>
#include <optional>

namespace Lzk {

// Per output, behind the levels when the payload lists an extension of type 4.
struct tSignalSummaryExtensionBlock
{
    static constexpr qsizetype byteSize = 12;
    float limiterFactor1 = 0.0f; // linear
    float limiterFactor2 = 0.0f; // linear
    quint8 meterLevel = 0;
    std::array<quint8, 3> reserved{};

    friend bool operator==(const tSignalSummaryExtensionBlock &,
                           const tSignalSummaryExtensionBlock &)
        = default;

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.limiterFactor1, r.limiterFactor2, r.meterLevel, r.reserved);
    }
};

// The system status extension (type 7).
struct tSystemStatusExtensionHeader
{
    static constexpr qsizetype byteSize = 32;
    enum class StatusBit : quint8 {
        Temperature0Protected = 6,
        Temperature1Protected = 7,
        Temperature2Protected = 8,
        Temperature3Protected = 9,
        Fan0Alert = 10,
        Temperature0Alert = 12,
        Temperature1Alert = 13,
        Temperature2Alert = 14,
    };

    quint32 statusBits = 0;
    std::array<quint16, 2> fanSpeed_rpm{};
    std::array<quint16, 4> voltage{};
    std::array<qint8, 4> temperature_degC{};
    quint8 cpuLoad = 0;
    std::array<quint8, 11> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.statusBits, r.fanSpeed_rpm, r.voltage, r.temperature_degC, r.cpuLoad, r.reserved);
    }
};

// One monitoring notification (message type 10): meter levels and optional extension blocks,
// read on demand. Counts and offsets come from the device, so every accessor stays inside the
// payload and the counts; anything out of range yields the accessor's default.
class MonitoringData
{
    Q_GADGET
    Q_PROPERTY(bool isValid READ isValid CONSTANT)
    Q_PROPERTY(QList<float> inputLevels READ inputLevels CONSTANT)
    Q_PROPERTY(QList<float> outputLevels READ outputLevels CONSTANT)
public:
    enum SignalState { NoSignal = 0, Signal = 1, Clipped = 2, Unavailable = 3 };
    Q_ENUM(SignalState)

    // Input index meaning "no hardware input".
    static constexpr int noHardwareInput = 16;

    MonitoringData() = default;
    explicit MonitoringData(const QByteArray &payload);

    bool isValid() const { return m_valid; }

    qint64 inputBlockSize() const { return 4 * qint64(nInputs()); }
    qint64 outputBlockSize() const { return 4 * qint64(nOutputs()); }
    qint64 extensionBlocksSize() const;
    bool hasExtension(int type) const
    {
        return type >= 0 && type < 256 && m_listed.test(size_t(type));
    }

    QList<float> inputLevels() const;
    QList<float> outputLevels() const;

    int cpuWorkload() const;
    int mem1Utilistion() const;
    int mem2Utilistion() const;
    quint16 fanSpeed_rpm(int fan) const;
    quint16 voltage(int index) const;
    int temperature_degC(int index) const;
    bool systemStatusFlag(tSystemStatusExtensionHeader::StatusBit bit) const;

    float minPeakLimiterFactor() const;
    float minThermoLimiterFactor() const;
    float minPowerLimiterFactor() const;
    int thermoTemp() const;
    int powerSupplyTemp() const;
    int currentInputtype() const;

    bool isOmcAboveThreshold(int i) const;
    bool isCompressorAboveThreshold(int i) const;
    bool isCompressorOutAboveThreshold(int i) const;

    SignalState signalState(int input) const;
    SignalState signalStatePerHwi(int hwi) const;
    int effHwiPerInput(int input) const;
    tSignalSummaryExtensionBlock signalSummaryExtensionBlock(int output) const;

private:
    struct Extension
    {
        qint64 offset = -1; // -1: not listed
        quint8 size = 0;
    };
    // The block types the accessors read.
    static constexpr int maxReadType = 8;

    int nInputs() const;
    int nOutputs() const;
    // The block's offset when it is listed, at least minSize long and inside the payload.
    qint64 blockOffset(int type, int minSize) const;
    quint8 byteAt(qint64 offset) const;
    quint32 wordAt(qint64 offset) const;
    float floatAt(qint64 offset) const;
    QList<float> levels(qint64 offset, int count) const;
    // Bit i of the 32-bit word at a block offset of the first usable block type.
    std::optional<bool> bitOf(int type, int minSize, int wordOffset, int i) const;

    QByteArray m_data;
    qint64 m_headerSize = -1;
    qint64 m_levelsOffset = -1;
    qint64 m_summaryOffset = -1;
    // Index of the directory: every listed type, and where the blocks the accessors read lie.
    std::bitset<256> m_listed;
    std::array<Extension, maxReadType + 1> m_extensions{};
    bool m_valid = false;
};

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::MonitoringData)
