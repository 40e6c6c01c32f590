#include "retrievecusconlistrequest.h"

#include <base/core/logging.h>
#include <base/core/recordcodec.h>
#include <base/protocol/commands/abstractdevicecommandfactory.h>

namespace Lzk {

bool RetrieveCusconListRequest::Result::isConsistent() const
{
    if (lists.isEmpty())
        return true;
    const QList<tCusConInfoWithName> &first = lists.first();
    for (const QList<tCusConInfoWithName> &list : lists) {
        if (list.size() != first.size())
            return false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!(list.at(i).info == first.at(i).info))
                return false;
        }
    }
    return true;
}

RetrieveCusconListRequest::RetrieveCusconListRequest(Device *device)
    : CusConDeviceRequest(device)
{}

QList<DeviceCommand>
RetrieveCusconListRequest::buildCommands(const AbstractDeviceCommandFactory *factory) const
{
    return factory->retrieveCusConListCmds();
}

void RetrieveCusconListRequest::processResponse(const AbstractHeaderPtr &header,
                                                const QByteArray &blockData)
{
    if (!checkV2Header(*header, "RetrieveCusconList got unexpected header version"))
        return;
    const QByteArray data = replyData(*header, blockData);
    if (data.size() <= 3) {
        qCWarning(lcDevice) << "RetrieveCusconList reply too short:" << data.size();
        fail(ErrorProcessing);
        return;
    }
    if (!validateFlags(quint8(data.at(0)), {1}))
        return;
    QList<tCusConInfoWithName> list;
    // A remainder shorter than a record is ignored.
    for (qsizetype at = flagsSize; data.size() - at >= tCusConInfoWithName::byteSize;
         at += tCusConInfoWithName::byteSize)
        list.append(loadRecord<tCusConInfoWithName>(data.constData() + at));
    m_result.lists.append(list);
    if (countReply())
        finish();
}

} // namespace Lzk
