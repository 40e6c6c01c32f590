#include "submitpresetrequest.h"

#include "device.h"

#include <base/core/logging.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

#include <QTimer>

namespace Lzk {

SubmitPresetRequest::SubmitPresetRequest(Device *device,
                                         const QList<QByteArray> &binaries,
                                         const PresetInfoList::Index &idx)
    : BasicRequest(device->communicator())
    , m_device(device)
    , m_idx(idx)
    , m_parts(binaries)
{}

void SubmitPresetRequest::send()
{
    if (m_parts.isEmpty() || !m_device) {
        // The caller connects after send() returns.
        QTimer::singleShot(0, this, [this] { fail(ErrorProcessing); });
        return;
    }
    writePart();
}

void SubmitPresetRequest::writePart()
{
    if (!m_device) {
        fail(ErrorProcessing);
        return;
    }
    const QList<const AbstractDeviceCommandFactory *> factories = m_device->cmdFactories();
    m_membersLeft = int(factories.size());
    if (m_membersLeft == 0) {
        QTimer::singleShot(0, this, [this] { fail(ErrorProcessing); });
        return;
    }
    // The part number is the component the part belongs to.
    const auto component = quint8(m_currentPart);
    for (const AbstractDeviceCommandFactory *factory : factories)
        sendCommand(factory->sendPresetCmd(m_idx, m_parts.at(m_currentPart), m_external, component));
}

void SubmitPresetRequest::processResponse(const AbstractHeaderPtr &, const QByteArray &)
{
    if (--m_membersLeft > 0) {
        qCDebug(lcDevice) << m_membersLeft << "members left to answer...";
        return;
    }
    ++m_currentPart;
    if (m_currentPart < m_parts.size())
        writePart();
    else
        finish();
}

double SubmitPresetRequest::totalProgress(double cmdProgress) const
{
    return m_parts.isEmpty() ? cmdProgress : (cmdProgress + m_currentPart) / m_parts.size();
}

} // namespace Lzk
