#include "amplifiercharacteristic.h"

#include <base/core/logging.h>

#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Lzk {

namespace {

using ChannelData = AmplifierCharacteristic::ChannelData;
using ChannelTable = AmplifierCharacteristic::ChannelTable;

bool isOneOf(DeviceTypeId type, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), toInt(type)) != ids.end();
}

bool isInRange(DeviceTypeId type, int first, int last)
{
    return toInt(type) >= first && toInt(type) <= last;
}

// Modules whose number of outputs the user sets; they have one channel description.
bool hasUserConfigurableOutputs(DeviceTypeId type)
{
    return isOneOf(type, {65, 72, 134, 135, 154, 176, 177});
}

const QMap<DeviceTypeId, ChannelTable> &table()
{
    static const QMap<DeviceTypeId, ChannelTable> channelData =
        AmplifierCharacteristic::buildChannelData();
    return channelData;
}

QList<HwOutRoute> routingFor(DeviceTypeId type, const ExtendedBridgingMode &mode)
{
    if (mode.mode == ExtendedBridgingMode::CustomRouting)
        return mode.customRouting;

    const HwOutRoute none{-1, false};
    auto out = [](qint32 source) { return HwOutRoute{source, false}; };
    auto inv = [](qint32 source) { return HwOutRoute{source, true}; };

    if (isOneOf(type, {130, 140, 146}))
        return {out(0)};

    switch (mode.mode) {
    case 0:
        if (isOneOf(type, {128, 129, 131, 133, 138, 139, 141, 147, 150, 156}))
            return {out(0), out(1)};
        if (isOneOf(type, {132}))
            return {out(0), out(1), out(2)};
        if (isOneOf(type, {136, 145, 152, 153, 155, 157, 143, 149}))
            return {out(0), out(1), out(2), out(3)};
        if (isOneOf(type, {142, 144, 148, 151}))
            return {out(0), out(1), none, out(2)};
        break;
    case 1:
        if (isOneOf(type, {128, 129, 131, 133, 138, 139, 141, 147, 150, 156}))
            return {out(0), inv(0)};
        if (isOneOf(type, {132}))
            return {out(0), out(1), inv(1)};
        if (isOneOf(type, {136, 145, 152, 153, 155, 157}))
            return {out(0), inv(0), out(1), out(2)};
        if (isOneOf(type, {142, 144, 148, 151}))
            return {out(0), inv(0), none, out(1)};
        if (isOneOf(type, {143, 149}))
            return {out(0), out(1), out(2), inv(2)};
        break;
    case 2:
        if (isOneOf(type, {136, 145, 152, 153, 155, 157}))
            return {out(0), out(1), out(2), inv(2)};
        break;
    case 3:
        if (isOneOf(type, {136, 145, 152, 153, 155, 157}))
            return {out(0), inv(0), out(1), inv(1)};
        break;
    default:
        break;
    }
    return {};
}

ChannelData singleOutputData(DeviceTypeId type, int hwOutput)
{
    return table().value(type).value(QList<int>{hwOutput});
}

// Input lists per module, in the order the selectors show them.
QList<Inputtype> inputsFor(DeviceTypeId type)
{
    using I = Inputtype;
    switch (toInt(type)) {
    case 64:
        return {I::Analog1, I::Analog2, I::AnalogSum, I::Dante1, I::Dante2, I::DanteSum12,
                I::Dante3, I::Dante4, I::DanteSum34, I::Off};
    case 65:
        return {I::User1,  I::User2,  I::UserSum,    I::Analog1, I::Analog2, I::AnalogSum,
                I::Aes1,   I::Aes2,   I::AesSum,     I::Dante1,  I::Dante2,  I::DanteSum12,
                I::Dante3, I::Dante4, I::DanteSum34, I::Off};
    case 72:
    case 134:
        return {I::User1};
    case 154:
        return {I::User1,   I::User2,   I::UserSum,     I::User3,  I::User4,  I::UserSum34,
                I::Analog1, I::Analog2, I::AnalogSum,   I::Analog3, I::Analog4, I::AnalogSum34,
                I::Aes1,    I::Aes2,    I::AesSum,      I::Aes3,   I::Aes4,   I::AesSum34,
                I::Dante1,  I::Dante2,  I::DanteSum12,  I::Dante3, I::Dante4, I::DanteSum34};
    case 176:
    case 177:
        return {I::Analog1, I::Analog2, I::AnalogSum,  I::Analog3, I::Analog4, I::AnalogSum34,
                I::Aes1,    I::Aes2,    I::AesSum,     I::Aes3,    I::Aes4,    I::AesSum34,
                I::Dante1,  I::Dante2,  I::DanteSum12, I::Dante3,  I::Dante4,  I::DanteSum34};
    default:
        return {I::User1,  I::User2,     I::UserSum, I::Analog1, I::Analog2, I::AnalogSum,
                I::AnalogDrc, I::Aes1,   I::Aes2,    I::AesSum,  I::Dante1,  I::Dante2,
                I::DanteSum12, I::Dante3, I::Dante4, I::DanteSum34};
    }
}

QList<Inputtype> without(QList<Inputtype> inputs, std::initializer_list<Inputtype> removed)
{
    inputs.removeIf([&](Inputtype input) {
        return std::find(removed.begin(), removed.end(), input) != removed.end();
    });
    return inputs;
}

} // namespace

const QMap<DeviceTypeId, ChannelTable> &AmplifierCharacteristic::ChannelDataByDevice = table();

QMap<DeviceTypeId, ChannelTable> AmplifierCharacteristic::buildChannelData()
{
    auto powers = [](std::initializer_list<std::pair<double, double>> points) {
        QMap<double, double> map;
        for (const auto &[loadOhm, powerW] : points)
            map.insert(loadOhm, powerW);
        return map;
    };
    const QMap<double, double> d1Power = powers({{8, 245}, {4, 490}, {2.7, 725}});

    const ChannelData d1{d1Power, 2, 26, 10.85};
    const ChannelData d2{powers({{8, 900}, {4, 1050}}), 4, 32, 10.85};
    const ChannelData d3{powers({{8, 400}, {4, 800}}), 4, 26, 12.06};
    const ChannelData d4{powers({{8, 1400}}), 8, 32, 12.06};
    const ChannelData d5{powers({{8, 1550}, {4, 2000}}), 4, 32, 12.06};
    const ChannelData d6{powers({{8, 1550}}), 8, 32, 12.06};
    const ChannelData d7{powers({{8, 245}, {4, 500}}), 4, 26, 11.34};
    const ChannelData d8{powers({{16, 120}, {8, 220}}), 8, 26, 11.34};
    const ChannelData d9{powers({{8, 410}, {4, 810}, {2.7, 1200}, {2, 900}}), 2, 27.6, 10.85};
    const ChannelData d10{powers({{6.67, 1500}, {4, 1500}}), 4, 33.6, 10.85};
    const ChannelData d11{d1Power, 2, 26, -0.92};
    const ChannelData d12{powers({{1, 10000}}), 1, 26, 12};
    const ChannelData d13{{}, 0, 0, 18.02};
    const ChannelData d14{{}, 0, 0, 10};
    const ChannelData d15{{}, 0, 0, 7.55};

    QMap<DeviceTypeId, ChannelTable> result;
    auto add = [&result](std::initializer_list<int> types, const ChannelTable &entries) {
        for (int type : types)
            result.insert(DeviceTypeId{type}, entries);
    };
    add({128, 133, 139, 150}, {{{0}, d1}, {{1}, d1}, {{0, 1}, d2}});
    add({129}, {{{0}, d3}, {{1}, d3}, {{0, 1}, d4}});
    add({130}, {{{0}, d5}});
    add({131}, {{{0}, d5}, {{1}, d3}});
    add({132}, {{{0}, d5}, {{1}, d3}, {{2}, d3}, {{1, 2}, d6}});
    add({136, 145, 152, 153},
        {{{0}, d1}, {{1}, d1}, {{2}, d1}, {{3}, d1}, {{0, 1}, d2}, {{2, 3}, d2}});
    add({138, 141, 147}, {{{0}, d7}, {{1}, d8}});
    add({140, 146}, {{{0}, d7}});
    add({142, 148}, {{{0}, d7}, {{1}, d8}, {{3}, d1}});
    add({143, 149}, {{{0}, d7}, {{1}, d8}, {{2}, d1}, {{3}, d1}, {{2, 3}, d2}});
    add({144, 151}, {{{0}, d1}, {{1}, d1}, {{3}, d1}, {{0, 1}, d2}});
    add({155}, {{{0}, d1}, {{1}, d1}, {{2}, d1}, {{3}, d11}, {{0, 1}, d2}});
    add({156}, {{{0}, d9}, {{1}, d9}, {{0, 1}, d10}});
    add({157}, {{{0}, d9}, {{1}, d9}, {{2}, d9}, {{3}, d9}, {{0, 1}, d10}, {{2, 3}, d10}});
    add({134}, {{{}, d13}});
    add({72}, {{{}, d14}});
    add({65}, {{{}, d15}});
    add({176}, {{{}, d12}});
    return result;
}

AmplifierCharacteristic::AmplifierCharacteristic(DeviceTypeId moduleType,
                                                 const ExtendedBridgingMode &mode)
    : m_moduleType(moduleType)
    , m_bridgingMode(mode)
{
    updateChannels();
}

void AmplifierCharacteristic::setModuleType(DeviceTypeId moduleType, ExtendedBridgingMode mode)
{
    m_moduleType = moduleType;
    m_bridgingMode = isBridgingModeSupportedForDevice(moduleType, mode) ? std::move(mode)
                                                                          : ExtendedBridgingMode{};
    updateChannels();
}

bool AmplifierCharacteristic::isBridgingModeSupportedForDevice(DeviceTypeId moduleType,
                                                               const ExtendedBridgingMode &mode)
{
    return !routingFor(moduleType, mode).isEmpty();
}

void AmplifierCharacteristic::updateChannels()
{
    m_channels = buildChannels();
}

QList<AmplifierCharacteristic::ChannelData> AmplifierCharacteristic::buildChannels() const
{
    const auto found = table().constFind(m_moduleType);
    if (found == table().cend())
        return {};
    const ChannelTable &entries = found.value();

    if (hasUserConfigurableOutputs(m_moduleType)) {
        if (!entries.isEmpty() && entries.firstKey().isEmpty())
            return {entries.first()};
        return {ChannelData{}};
    }

    const QList<HwOutRoute> routing = hwOutRouting();
    qint32 lastChannel = -1;
    for (const HwOutRoute &route : routing)
        lastChannel = std::max(lastChannel, route.source);

    QList<ChannelData> channels;
    for (qint32 c = 0; c <= lastChannel; ++c) {
        QList<int> outputs;
        QSet<bool> phases;
        for (int out = 0; out < routing.size(); ++out) {
            if (routing[out].source == c) {
                outputs.append(out);
                phases.insert(routing[out].phaseInvert);
            }
        }
        if (outputs.isEmpty()) {
            qCWarning(lcDevice) << "Out #" << c << "missing in routing!";
            channels.append(ChannelData{});
        } else if (phases.size() > 1) {
            channels.append(entries.value(outputs));
        } else {
            channels.append(entries.value(QList<int>{outputs.first()}));
        }
    }
    return channels;
}

QList<HwOutRoute> AmplifierCharacteristic::hwOutRouting() const
{
    return routingFor(m_moduleType, m_bridgingMode);
}

AmplifierCharacteristic::ChannelData AmplifierCharacteristic::channel(int channel) const
{
    if (hasUserConfigurableOutputs(m_moduleType))
        channel = 0;
    return m_channels.value(channel);
}

double AmplifierCharacteristic::power(int channel, double loadOhm) const
{
    const QMap<double, double> powerTable = this->channel(channel).powerTable;
    if (powerTable.isEmpty())
        return 0.0;
    // A short or a nonsense load has no finite power; callers sum and plot the result.
    if (!(loadOhm > 0.0)) {
        qCWarning(lcDevice) << "Power of channel" << channel << "requested for a load of"
                            << loadOhm << "ohm; using 0 W";
        return 0.0;
    }

    const double maxLoadOhm = powerTable.lastKey();
    if (loadOhm >= maxLoadOhm || powerTable.size() == 1)
        return powerTable.last() * maxLoadOhm / loadOhm;

    auto upper = powerTable.lowerBound(loadOhm);
    auto lower = upper;
    if (upper == powerTable.cbegin())
        ++upper;
    else
        --lower;
    const double k1 = lower.key();
    const double p1 = lower.value();
    const double k2 = upper.key();
    const double p2 = upper.value();
    return p2 + (p1 - p2) * (1.0 / loadOhm - 1.0 / k2) / (1.0 / k1 - 1.0 / k2);
}

double AmplifierCharacteristic::minImpedance(int channel) const
{
    return isUserAmp() ? 0.0 : this->channel(channel).minImpedanceOhm;
}

double AmplifierCharacteristic::voltageGain_dB(int channel) const
{
    return this->channel(channel).voltageGainDb;
}

double AmplifierCharacteristic::dacOut_dBu(int channel) const
{
    return this->channel(channel).dacOutDbu;
}

double AmplifierCharacteristic::maxVCorrection() const
{
    const bool corrected = toInt(m_moduleType) == 65 || isInRange(m_moduleType, 128, 133)
                           || toInt(m_moduleType) == 135 || toInt(m_moduleType) == 136
                           || isInRange(m_moduleType, 138, 153)
                           || isInRange(m_moduleType, 155, 157);
    return corrected ? 1.1817 : 1.0;
}

double AmplifierCharacteristic::maxV(int channel) const
{
    // 0.7746 V is 0 dBu; ln(10) / 20 turns dB into a natural exponent.
    return 0.7746 * std::exp(dacOut_dBu(channel) * 0.1151292546497023) / maxVCorrection();
}

bool AmplifierCharacteristic::isUserAmp() const
{
    return m_channels.isEmpty() || m_channels.first().powerTable.isEmpty();
}

bool AmplifierCharacteristic::isUserDac() const
{
    return m_channels.isEmpty();
}

bool AmplifierCharacteristic::isNOutputsUserConfigurable() const
{
    return hasUserConfigurableOutputs(m_moduleType);
}

int AmplifierCharacteristic::nOutputs() const
{
    return toInt(m_moduleType) == 64 ? 6 : int(m_channels.size());
}

int AmplifierCharacteristic::nOutputsMax() const
{
    return toInt(m_moduleType) == 154 ? 4 : INT_MAX;
}

double AmplifierCharacteristic::adcInDefault_dBu() const
{
    switch (toInt(m_moduleType)) {
    case 64:
    case 72: return 0.0;
    case 65: return -0.15;
    case 134: return 28.47;
    case 154: return 29.8;
    case 176:
    case 177: return 23.0;
    case 257:
    case 1025: return 24.2;
    case 273: return 28.15;
    default: return 22.88;
    }
}

QList<Inputtype> AmplifierCharacteristic::availableInputs(bool withoutExtraUserInputs) const
{
    using I = Inputtype;
    const QList<Inputtype> inputs = inputsFor(m_moduleType);
    if (!withoutExtraUserInputs)
        return inputs;
    return without(inputs, {I::User2, I::User3, I::User4, I::UserSum, I::UserSum34});
}

QList<Inputtype> AmplifierCharacteristic::availablePhysicalInputs() const
{
    using I = Inputtype;
    return without(inputsFor(m_moduleType),
                   {I::User1, I::User2, I::UserSum, I::AnalogSum, I::AesSum, I::DanteSum12,
                    I::DanteSum34, I::Off, I::User3, I::User4, I::UserSum34, I::AnalogSum34,
                    I::AesSum34});
}

bool AmplifierCharacteristic::mayBeBridged(DeviceTypeId moduleType, const QList<int> &hwOutputs)
{
    const auto found = table().constFind(moduleType);
    return found != table().cend() && found.value().contains(hwOutputs);
}

bool AmplifierCharacteristic::mayBeCombined(DeviceTypeId moduleType, const QList<int> &hwOutputs)
{
    for (qsizetype i = 1; i < hwOutputs.size(); ++i) {
        if (!(singleOutputData(moduleType, hwOutputs[i - 1])
              == singleOutputData(moduleType, hwOutputs[i])))
            return false;
    }
    return true;
}

} // namespace Lzk
