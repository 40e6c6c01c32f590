#pragma once

#include <base/presetlists/presetinfolist.h>
#include <base/requests/basicrequest.h>

#include <QPointer>

namespace Lzk {

class Device;

// Writes the images of one preset, image n to component n, part after part; every member
// answers a part before the next one goes out.
class SubmitPresetRequest final : public BasicRequest
{
    Q_OBJECT
public:
    SubmitPresetRequest(Device *device,
                        const QList<QByteArray> &binaries,
                        const PresetInfoList::Index &idx);

    void setPresetExternal(bool external) { m_external = external; }
    const PresetInfoList::Index &index() const { return m_idx; }
    void send() override;

protected:
    void processResponse(const AbstractHeaderPtr &header, const QByteArray &blockData) override;
    double totalProgress(double cmdProgress) const override;

private:
    void writePart();

    QPointer<Device> m_device;
    PresetInfoList::Index m_idx;
    bool m_external = false;
    QList<QByteArray> m_parts;
    int m_currentPart = 0;
    int m_membersLeft = -1;
};

} // namespace Lzk
