#include "renamepresetrequest.h"

#include "abstractpresetrecaller.h"
#include "device.h"
#include "presetlistsyncer.h"
#include "retrievepresetrequest.h"
#include "simplecommandrequest.h"
#include "submitpresetrequest.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/core/logging.h>

#include <QMetaEnum>

namespace Lzk {

namespace {

constexpr double readWeight = 0.5;
constexpr double recallWeight = 0.02;

} // namespace

RenamePresetRequest::RenamePresetRequest(Device *device,
                                         const QString &name,
                                         const PresetInfoList::Index &idx,
                                         AbstractPresetRecaller *recaller)
    : m_idx(idx)
    , m_name(name)
    , m_device(device)
    , m_recaller(recaller ? recaller : device->presetListSyncer())
{
    // Only the first component's image carries the name.
    auto *read = new RetrievePresetRequest(device, idx, quint8(0), true);
    runRequest(read, readWeight);
    read->send();
}

void RenamePresetRequest::onRequestFinished(AbstractRequest *request)
{
    switch (m_state) {
    case ReceivingPreset:
        onPresetReceived(static_cast<RetrievePresetRequest *>(request));
        return;
    case SendingPreset:
        if (m_recallAfter && m_recaller) {
            m_state = SilentRecalling;
            PresetRecallFlags flags = PresetRecallFlag::Silent;
            if (m_recaller->isDirty())
                flags |= PresetRecallFlag::Dirty;
            SimpleCommandRequest *recall = m_recaller->recallPresetByIdx(m_idx, flags);
            if (!recall) {
                m_state = Failed;
                fail(ErrorProcessing);
                return;
            }
            runRequest(recall, recallWeight);
            return;
        }
        m_state = Finished;
        finish();
        return;
    case SilentRecalling:
        m_state = Finished;
        finish();
        return;
    default:
        qCWarning(lcDevice) << "Received unexpected response in state"
                            << QMetaEnum::fromType<State>().valueToKey(m_state);
        return;
    }
}

void RenamePresetRequest::onPresetReceived(RetrievePresetRequest *request)
{
    Device *device = m_device.data();
    QByteArray patched;
    try {
        const QList<QByteArray> parts = request->rawParts();
        if (parts.isEmpty())
            throw TreeImportFailure(QStringLiteral("no image received"));
        if (!device || !device->binaryConverter())
            throw TreeImportFailure(QStringLiteral("the device has no binary converter"));
        patched = device->binaryConverter()->patchRawPresetName(parts.first(), m_name);
    } catch (const TreeImportFailure &e) {
        qCWarning(lcDevice) << "Failed to patch the name of the received preset:" << e.message();
        m_state = Failed;
        fail(ErrorProcessing);
        return;
    }
    m_state = SendingPreset;
    m_recallAfter = m_recaller && m_recaller->activeIdx() == m_idx;
    auto *write = new SubmitPresetRequest(device, {patched}, m_idx);
    runRequest(write, m_recallAfter ? 0.48 : 0.5);
    write->send();
}

} // namespace Lzk
