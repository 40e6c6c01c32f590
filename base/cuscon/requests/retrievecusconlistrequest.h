#pragma once

#include "cuscondevicerequest.h"

#include <base/cuscon/definition/cuscondefinitionrecords.h>

#include <QList>

namespace Lzk {

// The controllers a device stores, as each of its components lists them.
class RetrieveCusconListRequest final : public CusConDeviceRequest
{
    Q_OBJECT
public:
    struct Result
    {
        // One list per reply, in the order of the replies.
        QList<QList<tCusConInfoWithName>> lists;

        // All components list the same identities in the same order; names may differ.
        bool isConsistent() const;
    };

    static constexpr qsizetype flagsSize = 4;

    explicit RetrieveCusconListRequest(Device *device);

    const Result &result() const { return m_result; }

protected:
    QList<DeviceCommand> buildCommands(const AbstractDeviceCommandFactory *factory) const override;
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;

private:
    Result m_result;
};

} // namespace Lzk
