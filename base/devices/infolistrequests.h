#pragma once

#include "devicerequest.h"

#include <base/presetlists/poweramppresetinfolist.h>
#include <base/presetlists/xoverpresetinfolist.h>

namespace Lzk {

// Reads an Amp2 device's crossover preset info list and the brand map sent in front of it.
// The first reply decides.
class RetrieveXoverPresetInfoListRequest final : public DeviceRequest
{
    Q_OBJECT
public:
    explicit RetrieveXoverPresetInfoListRequest(Device *device);

    XoverPresetInfoList presetInfoList() const { return m_presetInfoList; }
    BrandMap brandMap() const { return m_brandMap; }

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    XoverPresetInfoList m_presetInfoList;
    BrandMap m_brandMap;
};

// Reads an Amp2 device's power-amp preset info list. The first reply decides.
class RetrievePowerAmpPresetInfoListRequest final : public DeviceRequest
{
    Q_OBJECT
public:
    explicit RetrievePowerAmpPresetInfoListRequest(Device *device);

    PowerAmpPresetInfoList presetInfoList() const { return m_presetInfoList; }

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    PowerAmpPresetInfoList m_presetInfoList;
};

} // namespace Lzk
