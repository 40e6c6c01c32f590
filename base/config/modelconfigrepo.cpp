#include "modelconfigrepo.h"

#include <base/json/configurationerrorjp.h>
#include <base/json/jsonobjwithpath.h>
#include <base/presettree/tiaddr.h>

namespace Lzk {

namespace {

std::optional<ModelConfigRepo::Interval> firstMatch(const ModelConfigRepo::Limits &limits,
                                                    const TIAddr &address)
{
    for (const ModelConfigRepo::LimitEntry &entry : limits) {
        if (entry.pattern.contains(address))
            return ModelConfigRepo::Interval{entry.lower, entry.upper};
    }
    return std::nullopt;
}

} // namespace

void ModelConfigRepo::addModelInfoFromFile(const QString &fileName)
{
    const JsonObjWithPath root = JsonObjWithPath::fromFile(fileName);

    // Limits are merged before the hardware part is read, so an error there keeps them.
    const LimitsRepo limits
        = buildLimitsRepoFromJson(root.parseArray(QStringLiteral("preset_limits")).asObjVector());
    for (auto it = limits.cbegin(); it != limits.cend(); ++it)
        m_limits.insert(it.key(), it.value());

    const HwParamsRepo hw = buildHwParamsRepoFromJson(
        root.parseArray(QStringLiteral("hardware_params")).asObjVector());
    m_hwParams.bySpec.insert(hw.bySpec);
    m_hwParams.byVendorAndType.insert(hw.byVendorAndType);
    m_hwParams.byType.insert(hw.byType);
}

ModelConfigRepo::LimitsRepo
ModelConfigRepo::buildLimitsRepoFromJson(const QList<JsonObjWithPath> &entries)
{
    LimitsRepo repo;
    for (const JsonObjWithPath &entry : entries) {
        const PresetTypeId presetType = entry.parsePti(QStringLiteral("pti"));
        const VendorId vendor = entry.parseVid(QStringLiteral("vid"));
        Limits limits = buildLimitsFromJson(entry.parseObject(QStringLiteral("limits")));
        LimitsOfPresetType &ofType = repo[presetType];
        if (entry.object.contains(QStringLiteral("dti"))
            || entry.object.contains(QStringLiteral("mid"))) {
            const DeviceTypeId type = entry.parseDti(QStringLiteral("dti"));
            const quint16 model = entry.parseUInt16(QStringLiteral("mid"));
            ofType.bySpec.insert(DeviceSpecMini(vendor, type, {model}), std::move(limits));
        } else {
            ofType.byVendor.insert(vendor, std::move(limits));
        }
    }
    return repo;
}

ModelConfigRepo::Limits ModelConfigRepo::buildLimitsFromJson(const JsonObjWithPath &limits)
{
    Limits result;
    // QJsonObject iterates in ascending key order, which decides between overlapping patterns.
    for (auto it = limits.object.constBegin(); it != limits.object.constEnd(); ++it) {
        const TIBAddr pattern = TIBAddr::fromString(it.key());
        const JsonPath where = limits.path.cd(it.key());
        const QJsonArray interval = it.value().toArray();
        if (!it.value().isArray() || interval.size() != 2)
            throw ConfigurationErrorJP(where, QStringLiteral("Expecting an interval"));
        const double lower = interval.at(0).toDouble(0.0);
        const double upper = interval.at(1).toDouble(0.0);
        if (lower > upper)
            throw ConfigurationErrorJP(where, QStringLiteral("Must be in ascending order"));
        result.append({pattern, lower, upper});
    }
    return result;
}

ModelConfigRepo::HwParamsRepo
ModelConfigRepo::buildHwParamsRepoFromJson(const QList<JsonObjWithPath> &entries)
{
    HwParamsRepo repo;
    for (const JsonObjWithPath &entry : entries) {
        const DeviceTypeId type = entry.parseDti(QStringLiteral("dti"));
        HwParams params;
        params.adcInDbu = entry.parseDoublePhps(QStringLiteral("adc_in_dbu"));
        params.defaultSensitivityDbu
            = entry.parseDoublePhps(QStringLiteral("default_sensitivity_dbu"));
        params.amps = parseAmps(entry);
        if (entry.object.contains(QStringLiteral("mid"))) {
            const VendorId vendor = entry.parseVid(QStringLiteral("vid"));
            const quint16 model = entry.parseUInt16(QStringLiteral("mid"));
            repo.bySpec.insert(DeviceSpecMini(vendor, type, {model}), std::move(params));
        } else if (entry.object.contains(QStringLiteral("vid"))) {
            const VendorId vendor = entry.parseVid(QStringLiteral("vid"));
            repo.byVendorAndType.insert(DeviceSpecMini(vendor, type), std::move(params));
        } else {
            repo.byType.insert(type, std::move(params));
        }
    }
    return repo;
}

QHash<int, QList<ModelConfigRepo::AmpChannel>>
ModelConfigRepo::parseAmps(const JsonObjWithPath &entry)
{
    QHash<int, QList<AmpChannel>> amps;
    const QString ampsKey = QStringLiteral("amps");
    if (!entry.object.contains(ampsKey))
        return amps;
    const JsonObjWithPath ampsObject = entry.parseObject(ampsKey);
    const QStringList keys = ampsObject.object.keys(); // ascending
    for (const QString &key : keys) {
        if (!key.startsWith(QLatin1Char('#')))
            continue;
        bool ok = false;
        const int number = QStringView(key).sliced(1).toInt(&ok);
        if (!ok)
            throw ConfigurationErrorJP(ampsObject.path,
                                       QStringLiteral("Keys must be numeric if starting with '#'"));
        amps.insert(number, parseAmpChannels(ampsObject.parseArray(key).asObjVector()));
    }
    return amps;
}

QList<ModelConfigRepo::AmpChannel>
ModelConfigRepo::parseAmpChannels(const QList<JsonObjWithPath> &channels)
{
    QList<AmpChannel> result;
    result.reserve(channels.size());
    for (const JsonObjWithPath &channel : channels) {
        result.append({channel.parseDouble(QStringLiteral("extgain_db")),
                       channel.parseDouble(QStringLiteral("dac_out_dbu"))});
    }
    return result;
}

std::optional<ModelConfigRepo::Interval> ModelConfigRepo::limits(PresetTypeId presetType,
                                                                 const DeviceSpecMini &spec,
                                                                 const TIAddr &address) const
{
    const auto ofType = m_limits.constFind(presetType);
    if (ofType == m_limits.cend())
        return std::nullopt;
    const auto bySpec = ofType->bySpec.constFind(spec);
    if (bySpec != ofType->bySpec.cend()) {
        if (const std::optional<Interval> interval = firstMatch(*bySpec, address))
            return interval;
    }
    const auto byVendor = ofType->byVendor.constFind(spec.vendorId);
    if (byVendor != ofType->byVendor.cend())
        return firstMatch(*byVendor, address);
    return std::nullopt;
}

std::optional<double> ModelConfigRepo::adcIn_dBu(const DeviceSpecMini &spec) const
{
    return resolveHwField(spec, &HwParams::adcInDbu);
}

std::optional<double> ModelConfigRepo::defaultSensitivity_dBu(const DeviceSpecMini &spec) const
{
    return resolveHwField(spec, &HwParams::defaultSensitivityDbu);
}

std::optional<ModelConfigRepo::AmpChannel>
ModelConfigRepo::ampChannel(const DeviceSpecMini &spec, int amp, int channel) const
{
    const auto params = m_hwParams.bySpec.constFind(spec);
    if (params == m_hwParams.bySpec.cend())
        return std::nullopt;
    const auto channels = params->amps.constFind(amp);
    if (channels == params->amps.cend() || channel < 0 || channel >= channels->size())
        return std::nullopt;
    return channels->at(channel);
}

std::optional<double> ModelConfigRepo::resolveHwField(const DeviceSpecMini &spec,
                                                      HwField field) const
{
    const auto exact = m_hwParams.bySpec.constFind(spec);
    if (exact != m_hwParams.bySpec.cend() && (*exact).*field)
        return (*exact).*field;
    const auto vendorAndType
        = m_hwParams.byVendorAndType.constFind(DeviceSpecMini(spec.vendorId, spec.deviceTypeId));
    if (vendorAndType != m_hwParams.byVendorAndType.cend() && (*vendorAndType).*field)
        return (*vendorAndType).*field;
    const auto type = m_hwParams.byType.constFind(spec.deviceTypeId);
    if (type != m_hwParams.byType.cend() && (*type).*field)
        return (*type).*field;
    return std::nullopt;
}

} // namespace Lzk
