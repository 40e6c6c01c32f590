#include "retrievepresetrequest.h"

#include "device.h"

#include <base/binary/abstractpresetpreprocessor.h>
#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/core/logging.h>
#include <base/presettree/dpreset.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

RetrievePresetRequest::RetrievePresetRequest(Device *device,
                                             const PresetInfoList::Index &idx,
                                             std::optional<quint8> component,
                                             bool raw)
    : DeviceRequest(device)
    , m_idx(idx)
    , m_component(component)
    , m_raw(raw)
{}

RetrievePresetRequest::~RetrievePresetRequest() = default;

std::unique_ptr<DPreset> RetrievePresetRequest::takePresetUP()
{
    return std::move(m_preset);
}

QList<DeviceCommand>
RetrievePresetRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    return factory->retrievePresetCmds(m_idx.idx, m_component, m_idx.up);
}

void RetrievePresetRequest::processResponse(const AbstractHeaderPtr &, const QByteArray &blockData)
{
    Device *dev = device();
    if (!m_raw) {
        if (!dev || !dev->binaryConverter()) {
            qCWarning(lcDevice) << "Failed to import the received preset: no converter";
            fail(ErrorProcessing);
            return;
        }
        try {
            std::unique_ptr<DPreset> part = dev->binaryConverter()->buildPresetFromBinary(blockData);
            qCDebug(lcDevice) << "Received preset: type=" << qint32(part->presetTypeId()) << ", part"
                              << m_receivedParts + 1 << "of" << nCmdsSent();
            m_partPresets.push_back(std::move(part));
        } catch (const TreeImportFailure &e) {
            qCWarning(lcDevice) << "Failed to import the received preset:" << e.what();
            fail(ErrorProcessing);
            return;
        }
    }
    m_rawParts.append(blockData);
    ++m_receivedParts;
    if (m_receivedParts < nCmdsSent())
        return;
    if (!m_raw) {
        try {
            if (!dev->presetPreprocessor())
                throw Exception(QStringLiteral("device has no preset preprocessor"));
            m_preset = dev->presetPreprocessor()->unprocess(std::move(m_partPresets),
                                                            dev->deviceData());
        } catch (const Exception &e) {
            qCWarning(lcDevice) << "Failed to re-assemble Preset:" << e.what();
            fail(ErrorProcessing);
            return;
        }
    }
    finish();
}

double RetrievePresetRequest::totalProgress(double cmdProgress) const
{
    return nCmdsSent() > 0 ? (cmdProgress + m_receivedParts) / nCmdsSent() : cmdProgress;
}

} // namespace Lzk
