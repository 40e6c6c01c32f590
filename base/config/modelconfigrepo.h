#pragma once

#include <base/device/devicespecmini.h>
#include <base/presettree/abstractmodellimitsrepo.h>
#include <base/presettree/tibaddr.h>

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace Lzk {

class TIAddr;
struct JsonObjWithPath;

// What differs between device models of one preset type: narrower ranges of preset items
// (by vendor or by exact model) and hardware parameters of the models. Filled at start-up
// from model_config.json, read-only afterwards.
class ModelConfigRepo final : public AbstractModelLimitsRepo
{
public:
    struct LimitEntry
    {
        TIBAddr pattern;
        double lower = 0.0; // in the unit of the addressed item
        double upper = 0.0;

        friend bool operator==(const LimitEntry &, const LimitEntry &) = default;
    };
    // In order of the key texts; the first matching pattern decides.
    using Limits = QList<LimitEntry>;

    struct LimitsOfPresetType
    {
        QHash<VendorId, Limits> byVendor;
        QHash<DeviceSpecMini, Limits> bySpec; // one model id each
    };
    using LimitsRepo = QHash<PresetTypeId, LimitsOfPresetType>;

    struct AmpChannel
    {
        double extGainDb = 0.0;
        double dacOutDbu = 0.0;

        friend bool operator==(const AmpChannel &, const AmpChannel &) = default;
    };

    struct HwParams
    {
        std::optional<double> adcInDbu;
        std::optional<double> defaultSensitivityDbu;
        QHash<int, QList<AmpChannel>> amps; // by amplifier number; channels from 0
    };
    using HwField = std::optional<double> HwParams::*;

    struct HwParamsRepo
    {
        QHash<DeviceSpecMini, HwParams> bySpec;          // vendor, type, one model id
        QHash<DeviceSpecMini, HwParams> byVendorAndType; // vendor, type, no model ids
        QHash<DeviceTypeId, HwParams> byType;
    };

    // Merges a file into the tables; throws ConfigFileNotFoundError, ConfigurationError
    // (mostly ConfigurationErrorJP naming the JSON path) or TreeItemAddressError.
    void addModelInfoFromFile(const QString &fileName);

    static LimitsRepo buildLimitsRepoFromJson(const QList<JsonObjWithPath> &entries);
    static Limits buildLimitsFromJson(const JsonObjWithPath &limits);
    static HwParamsRepo buildHwParamsRepoFromJson(const QList<JsonObjWithPath> &entries);
    static QHash<int, QList<AmpChannel>> parseAmps(const JsonObjWithPath &entry);
    static QList<AmpChannel> parseAmpChannels(const QList<JsonObjWithPath> &channels);

    // The model's entry first, then the vendor's.
    std::optional<Interval> limits(PresetTypeId presetType,
                                   const DeviceSpecMini &spec,
                                   const TIAddr &address) const override;
    std::optional<double> adcIn_dBu(const DeviceSpecMini &spec) const;
    std::optional<double> defaultSensitivity_dBu(const DeviceSpecMini &spec) const;
    // Only the exact model's entry holds channels.
    std::optional<AmpChannel> ampChannel(const DeviceSpecMini &spec, int amp, int channel) const;
    // Exact model, then vendor and type, then type; each field falls back on its own.
    std::optional<double> resolveHwField(const DeviceSpecMini &spec, HwField field) const;

private:
    LimitsRepo m_limits;
    HwParamsRepo m_hwParams;
};

} // namespace Lzk
