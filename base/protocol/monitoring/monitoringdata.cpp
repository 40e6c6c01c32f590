#include "monitoringdata.h"

#include <base/core/littleendian.h>
#include <base/core/recordcodec.h>

namespace Lzk {

namespace {

// Extension block types with the size below which a block counts as absent.
enum BlockType : int {
    SystemLoad = 1,
    LimiterState = 2,
    ThresholdBits = 3,
    SignalBits = 4,
    ThresholdBitsLarge = 5,
    HardwareInputs = 6,
    SystemStatus = 7,
    HardwareInputsLarge = 8,
};

constexpr int minSystemLoad = 4;
constexpr int minLimiterState = 16;
constexpr int minThresholdBits = 8;
constexpr int minSignalBits = 8;
constexpr int minThresholdBitsLarge = 12;
constexpr int minHardwareInputs = 20;
constexpr int minSystemStatus = tSystemStatusExtensionHeader::byteSize;
constexpr int minHardwareInputsLarge = 32;

constexpr int bitsPerWord = 32;
constexpr int inputsOfSignalBits = 8;
constexpr int inputsOfHardwareInputs = 8;
constexpr int inputsOfHardwareInputsLarge = 16;

bool inRange(int value, int count)
{
    return value >= 0 && value < count;
}

MonitoringData::SignalState stateOf(bool signal, bool clip)
{
    if (clip)
        return MonitoringData::Clipped;
    return signal ? MonitoringData::Signal : MonitoringData::NoSignal;
}

} // namespace

MonitoringData::MonitoringData(const QByteArray &payload)
    : m_data(payload)
{
    if (m_data.size() < 4)
        return;
    const int nExtensions = byteAt(3);
    m_headerSize = m_levelsOffset = 4 + 2 * qint64(nExtensions);
    if (byteAt(0) == 0 || m_data.size() < m_headerSize)
        return;
    for (int i = 0; i < nExtensions; ++i) {
        const quint8 size = byteAt(5 + 2 * i);
        // A type listed again replaces the earlier entry.
        const quint8 type = byteAt(4 + 2 * i);
        m_listed.set(type);
        if (type <= maxReadType)
            m_extensions[type] = Extension{m_levelsOffset, size};
        m_levelsOffset += size;
    }
    m_summaryOffset = m_levelsOffset + 4 * (qint64(nInputs()) + nOutputs());
    m_valid = m_data.size() >= m_summaryOffset + extensionBlocksSize();
}

int MonitoringData::nInputs() const
{
    return m_headerSize < 0 ? 0 : byteAt(1);
}

int MonitoringData::nOutputs() const
{
    return m_headerSize < 0 ? 0 : byteAt(2);
}

qint64 MonitoringData::extensionBlocksSize() const
{
    return hasExtension(SignalBits) ? 12 * qint64(nOutputs()) : 0;
}

qint64 MonitoringData::blockOffset(int type, int minSize) const
{
    const Extension &block = m_extensions[size_t(type)];
    if (block.offset < 0 || block.size < minSize || block.offset + block.size > m_data.size())
        return -1;
    return block.offset;
}

quint8 MonitoringData::byteAt(qint64 offset) const
{
    return quint8(m_data.at(offset));
}

quint32 MonitoringData::wordAt(qint64 offset) const
{
    return loadLe<quint32>(m_data.constData() + offset);
}

float MonitoringData::floatAt(qint64 offset) const
{
    return loadLe<float>(m_data.constData() + offset);
}

QList<float> MonitoringData::levels(qint64 offset, int count) const
{
    if (offset < 0 || offset + 4 * qint64(count) > m_data.size())
        return {};
    QList<float> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(floatAt(offset + 4 * qint64(i)));
    return out;
}

QList<float> MonitoringData::inputLevels() const
{
    return levels(m_levelsOffset, nInputs());
}

QList<float> MonitoringData::outputLevels() const
{
    if (m_levelsOffset < 0)
        return {};
    return levels(m_levelsOffset + inputBlockSize(), nOutputs());
}

int MonitoringData::cpuWorkload() const
{
    if (const qint64 b = blockOffset(SystemStatus, minSystemStatus); b >= 0)
        return byteAt(b + 20);
    if (const qint64 b = blockOffset(SystemLoad, minSystemLoad); b >= 0)
        return byteAt(b);
    return 0;
}

int MonitoringData::mem1Utilistion() const
{
    const qint64 b = blockOffset(SystemLoad, minSystemLoad);
    return b >= 0 ? byteAt(b + 1) : 0;
}

int MonitoringData::mem2Utilistion() const
{
    const qint64 b = blockOffset(SystemLoad, minSystemLoad);
    return b >= 0 ? byteAt(b + 2) : 0;
}

quint16 MonitoringData::fanSpeed_rpm(int fan) const
{
    const qint64 b = blockOffset(SystemStatus, minSystemStatus);
    if (b < 0 || !inRange(fan, 2))
        return 0;
    return loadLe<quint16>(m_data.constData() + b + 4 + 2 * fan);
}

quint16 MonitoringData::voltage(int index) const
{
    const qint64 b = blockOffset(SystemStatus, minSystemStatus);
    if (b < 0 || !inRange(index, 4))
        return 0;
    return loadLe<quint16>(m_data.constData() + b + 8 + 2 * index);
}

int MonitoringData::temperature_degC(int index) const
{
    const qint64 b = blockOffset(SystemStatus, minSystemStatus);
    if (b < 0 || !inRange(index, 4))
        return -1000;
    return qint8(byteAt(b + 16 + index));
}

bool MonitoringData::systemStatusFlag(tSystemStatusExtensionHeader::StatusBit bit) const
{
    const qint64 b = blockOffset(SystemStatus, minSystemStatus);
    if (b < 0 || !inRange(int(bit), bitsPerWord))
        return false;
    return (wordAt(b) >> int(bit)) & 1;
}

float MonitoringData::minPeakLimiterFactor() const
{
    const qint64 b = blockOffset(LimiterState, minLimiterState);
    return b >= 0 ? floatAt(b + 4) : -1.0f;
}

float MonitoringData::minThermoLimiterFactor() const
{
    const qint64 b = blockOffset(LimiterState, minLimiterState);
    return b >= 0 ? floatAt(b + 8) : -1.0f;
}

float MonitoringData::minPowerLimiterFactor() const
{
    const qint64 b = blockOffset(LimiterState, minLimiterState);
    return b >= 0 ? floatAt(b + 12) : -1.0f;
}

int MonitoringData::thermoTemp() const
{
    const qint64 b = blockOffset(LimiterState, minLimiterState);
    return b >= 0 ? byteAt(b) : 0;
}

int MonitoringData::powerSupplyTemp() const
{
    const qint64 b = blockOffset(LimiterState, minLimiterState);
    return b >= 0 ? byteAt(b + 1) : 0;
}

int MonitoringData::currentInputtype() const
{
    const qint64 b = blockOffset(LimiterState, minLimiterState);
    return b >= 0 ? byteAt(b + 3) : 0;
}

std::optional<bool> MonitoringData::bitOf(int type, int minSize, int wordOffset, int i) const
{
    const qint64 b = blockOffset(type, minSize);
    if (b < 0)
        return std::nullopt;
    return inRange(i, bitsPerWord) && ((wordAt(b + wordOffset) >> i) & 1);
}

bool MonitoringData::isOmcAboveThreshold(int i) const
{
    return bitOf(ThresholdBitsLarge, minThresholdBitsLarge, 0, i)
        .value_or(bitOf(ThresholdBits, minThresholdBits, 0, i).value_or(false));
}

bool MonitoringData::isCompressorAboveThreshold(int i) const
{
    return bitOf(ThresholdBitsLarge, minThresholdBitsLarge, 4, i)
        .value_or(bitOf(ThresholdBits, minThresholdBits, 4, i).value_or(false));
}

bool MonitoringData::isCompressorOutAboveThreshold(int i) const
{
    return bitOf(ThresholdBitsLarge, minThresholdBitsLarge, 8, i).value_or(false);
}

MonitoringData::SignalState MonitoringData::signalState(int input) const
{
    const qint64 b = blockOffset(SignalBits, minSignalBits);
    if (b < 0 || !inRange(input, inputsOfSignalBits))
        return Unavailable;
    return stateOf((byteAt(b) >> input) & 1, (byteAt(b + 1) >> input) & 1);
}

MonitoringData::SignalState MonitoringData::signalStatePerHwi(int hwi) const
{
    qint64 b = blockOffset(HardwareInputs, minHardwareInputs);
    if (b < 0)
        b = blockOffset(HardwareInputsLarge, minHardwareInputsLarge);
    if (b < 0 || !inRange(hwi, bitsPerWord))
        return Unavailable;
    return stateOf((wordAt(b) >> hwi) & 1, (wordAt(b + 4) >> hwi) & 1);
}

int MonitoringData::effHwiPerInput(int input) const
{
    // The small block wins even for inputs it does not cover.
    if (const qint64 b = blockOffset(HardwareInputs, minHardwareInputs); b >= 0)
        return inRange(input, inputsOfHardwareInputs) ? byteAt(b + 8 + input) : noHardwareInput;
    if (const qint64 b = blockOffset(HardwareInputsLarge, minHardwareInputsLarge); b >= 0) {
        return inRange(input, inputsOfHardwareInputsLarge) ? byteAt(b + 8 + input)
                                                           : noHardwareInput;
    }
    return noHardwareInput;
}

tSignalSummaryExtensionBlock MonitoringData::signalSummaryExtensionBlock(int output) const
{
    if (!hasExtension(SignalBits) || m_summaryOffset < 0 || !inRange(output, nOutputs()))
        return {};
    return readRecord<tSignalSummaryExtensionBlock>(
               m_data, m_summaryOffset + tSignalSummaryExtensionBlock::byteSize * qint64(output))
        .value_or(tSignalSummaryExtensionBlock{});
}

} // namespace Lzk
