#include "mockcommunicator.h"

#include "mockdevice.h"

#include <base/core/exception.h>
#include <base/protocol/basicheader.h>

#include <QTimer>

namespace Lzk {

MockCommunicator::MockCommunicator(MockDevice *device)
    : DeviceCommunicator(device)
    , m_device(device)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &MockCommunicator::processCmd);
}

void MockCommunicator::queueCmd(const DeviceCommand &cmd)
{
    m_queue.append(cmd);
    if (!m_timer->isActive())
        m_timer->start();
}

void MockCommunicator::cancelCmd(const DeviceCommand &cmd)
{
    const qsizetype index = m_queue.indexOf(cmd);
    if (index >= 0)
        m_queue.removeAt(index);
}

void MockCommunicator::setAnswerDelay(int delayMs)
{
    m_timer->setInterval(delayMs);
}

std::pair<AbstractHeaderPtr, QByteArray>
MockCommunicator::buildErrorHeader(const DeviceError &error) const
{
    auto header = std::make_shared<BasicHeader>();
    header->setFlag(BasicHeader::StatusBit::RES, true);
    header->setFlag(BasicHeader::StatusBit::EXP, false);
    header->setUniqueId(m_device->uniqueId());
    header->setError(error);
    return {header, {}};
}

void MockCommunicator::processCmd()
{
    if (m_queue.isEmpty())
        return;
    const DeviceCommand cmd = m_queue.takeFirst();
    if (m_device->isOnline()) {
        std::pair<AbstractHeaderPtr, QByteArray> reply;
        try {
            reply = m_device->executeCmd(cmd);
        } catch (const MockDeviceError &e) {
            reply = buildErrorHeader(e.error());
        } catch (const Exception &) {
            reply = buildErrorHeader(DeviceError(DeviceError::ErrCode::INTERNAL));
        }
        emit receivedResponse(cmd, reply.first, reply.second);
    } else {
        emit cmdTimedOut(cmd);
    }
    if (!m_queue.isEmpty())
        m_timer->start();
}

} // namespace Lzk
