#include "activepresetidrequest.h"

#include <base/core/logging.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

ActivePresetIdRequest::ActivePresetIdRequest(Device *device)
    : DeviceRequest(device)
{}

QList<DeviceCommand>
ActivePresetIdRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    return {factory->activePresetIdCmd()};
}

void ActivePresetIdRequest::processResponse(const AbstractHeaderPtr &header, const QByteArray &)
{
    const QByteArray d = header->msgData();
    if (header->protocolVersion() == AbstractHeader::ProtocolVersion::V1)
        processV1(d);
    else
        processV2(d);
}

void ActivePresetIdRequest::processV1(const QByteArray &d)
{
    // Device input: a short reply must not be read past its end.
    if (d.size() < 2) {
        qCWarning(lcDevice) << "Size of received msg too small" << d.size();
        fail(ErrorProcessing);
        return;
    }
    m_activePreset = {quint8(d.at(0)), false, 0};
    m_dirty = quint8(d.at(1)) & 0x01;
    finish();
}

void ActivePresetIdRequest::processV2(const QByteArray &d)
{
    if (d.size() < 4) {
        qCWarning(lcDevice) << "Size of received msg too small" << d.size();
        fail(ErrorProcessing);
        return;
    }
    const quint8 flags = quint8(d.at(1));
    m_activePreset = {quint8(d.at(2)), bool(flags & flagUserPreset), 0};
    m_basePreset = {quint8(d.at(3)), false, 0};
    m_dirty = flags & flagDirty;
    if (flags & flagBanks) {
        if (d.size() < 6) {
            qCWarning(lcDevice) << "Size of received msg too small" << d.size();
            fail(ErrorProcessing);
            return;
        }
        m_activePreset.bank = quint8(d.at(4));
        m_basePreset.bank = quint8(d.at(5));
    }
    if (!(flags & flagOwnBase))
        m_basePreset = m_activePreset;
    finish();
}

} // namespace Lzk
