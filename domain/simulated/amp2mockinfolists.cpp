#include "amp2mockdevice.h"
#include "amp2mocklogging.h"
#include "amp2presetscheme.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/binary/namefromfixedbuffer.h>
#include <base/core/littleendian.h>
#include <base/device/idtables.h>
#include <base/presettree/dpreset.h>

namespace Lzl {

using Lzk::MockDeviceError;
using ErrCode = Lzk::DeviceError::ErrCode;

namespace {

struct Amp2FixtureRecord
{
    quint8 number;
    quint8 samplerate;
    quint16 low;
    quint16 high;
    const char *productLineId;
    const char *productLineName;
    const char *speakerId;
    const char *speakerName;
    const char *presetId;
    const char *presetName;
    QList<quint32> trailing;
};

void putFixtureText(QByteArray &record, qsizetype offset, qsizetype size, const char *text)
{
    const QByteArray bytes = QByteArray(text).left(size);
    record.replace(offset, bytes.size(), bytes);
}

QByteArray takeAmp2Bytes(QByteArray &data, qsizetype n)
{
    if (data.size() < n)
        throw Lzk::SplitOffParseFailed(int(n), int(data.size()));
    QByteArray head = data.left(n);
    data.remove(0, n);
    return head;
}

} // namespace

QByteArray Amp2MockDevice::xoverInfoFixture(bool withHeader)
{
    static const Amp2FixtureRecord records[] = {
        {0,
         1,
         100,
         20000,
         "mock.sys1",
         "Mock Line",
         "fs1",
         "Small Speaker",
         "default",
         "Default",
         {8}},
        {1,
         1,
         100,
         20000,
         "mock.sys1",
         "Mock Line",
         "2way",
         "2Way Speaker",
         "default",
         "Default",
         {4, 7}},
        {2,
         1,
         200,
         18000,
         "mock.sys2",
         "Demo Line",
         "fs3",
         "Very Big Speaker",
         "default",
         "Default",
         {8}},
        {3,
         1,
         50,
         20000,
         "mock.sys3",
         "Crazy Line",
         "fm",
         "Funky Monkey",
         "default",
         "Default",
         {3, 5, 7}},
        {4, 1, 50, 20000, "mock.sys3", "Crazy Line", "bb", "Bassy Bear", "default", "Default", {1}},
        {5,
         1,
         50,
         20000,
         "mock.sys3",
         "Crazy Line",
         "bb",
         "Bassy Bear",
         "ebp",
         "Extra Bass++",
         {1}},
    };
    QByteArray list = withHeader ? QByteArray(4, '\0') : QByteArray();
    for (const Amp2FixtureRecord &r : records) {
        QByteArray record(152, '\0');
        record[0] = 0; // bank
        record[1] = char(r.number);
        record[2] = char(r.trailing.size());
        record[3] = char(r.samplerate);
        Lzk::storeLe<quint16>(record.data() + 4, r.low);
        Lzk::storeLe<quint16>(record.data() + 6, r.high);
        putFixtureText(record, 8, 16, r.productLineId);
        putFixtureText(record, 24, 24, r.productLineName);
        putFixtureText(record, 48, 16, r.speakerId);
        putFixtureText(record, 64, 24, r.speakerName);
        putFixtureText(record, 88, 16, r.presetId);
        putFixtureText(record, 104, 24, r.presetName);
        for (const quint32 value : r.trailing) {
            QByteArray word(4, '\0');
            Lzk::storeLe<quint32>(word.data(), value);
            record += word;
        }
        list += record;
    }
    return list;
}

QByteArray Amp2MockDevice::infoListOfType(Lzk::PresetTypeId typeId, bool xover) const
{
    QByteArray records;
    for (const auto &[index, image] : m_presets) {
        if (index.up)
            continue;
        const std::unique_ptr<Lzk::DPreset> preset
            = binaryConverter()->buildPresetFromBinary(image);
        if (preset->presetTypeId() != typeId) {
            qCDebug(lcAmp2Mock) << "Ignoring preset type"
                                << QStringLiteral("PTI%1").arg(Lzk::toInt(preset->presetTypeId()))
                                << "@" << index;
            continue;
        }
        records += xover ? Amp2::buildXoverPresetInfoBin(preset.get(), index)
                         : Amp2::buildPowerAmpPresetInfoBin(preset.get(), index);
    }
    return records;
}

QByteArray Amp2MockDevice::buildXoverInfos(bool withBrands) const
{
    const bool brands = withBrands && !m_brandMap.isEmpty();
    QByteArray list(4, '\0');
    if (brands) {
        list[0] = char(0x60);
        list.append(char(1));
        list.append(char(m_brandMap.size() & 0xFF));
        for (auto it = m_brandMap.cbegin(); it != m_brandMap.cend(); ++it) {
            QByteArray entry(42, '\0');
            const QByteArray id = it.key().toLatin1().left(10);
            const QByteArray name = it.value().toLatin1().left(32);
            entry.replace(0, id.size(), id);
            entry.replace(10, name.size(), name);
            list += entry;
        }
    }
    return list + infoListOfType(Lzk::PresetTypes::DaXover, true);
}

QByteArray Amp2MockDevice::buildPowerAmpInfos() const
{
    return QByteArray(4, '\0') + infoListOfType(Lzk::PresetTypes::DaAmp, false);
}

void Amp2MockDevice::processPresetReorderCmd(const Lzk::tV2PresetListHeader &header,
                                             QByteArray data)
{
    const quint8 flags = header.listSelector;
    if (!(flags & 0x08)) {
        qCWarning(lcAmp2Mock) << "Preset reordering not implemented.";
        throw MockDeviceError(ErrCode::INTERNAL);
    }
    if (flags & 0x40) {
        const QByteArray version = takeAmp2Bytes(data, 4);
        if (quint8(version.at(1)) != 255)
            m_presetLibraryVersion = quint8(version.at(1));
    }
    m_brandMap.clear();
    const QByteArray head = takeAmp2Bytes(data, 2);
    if (head.at(0) != 1)
        throw MockDeviceError(ErrCode::BAD_REQUEST);
    const int count = quint8(head.at(1));
    for (int i = 0; i < count; ++i) {
        const QByteArray entry = takeAmp2Bytes(data, 42);
        const QByteArray id = Lzk::nameFromFixedBuffer(entry.constData(), 10, true);
        const QByteArray name = Lzk::nameFromFixedBuffer(entry.constData() + 10, 32, true);
        m_brandMap.insert(QString::fromLatin1(id), QString::fromLatin1(name));
    }
}

} // namespace Lzl
