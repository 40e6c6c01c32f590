#include "amp2presetscheme.h"

#include <base/binary/daglobal/daglobalspecs.h>
#include <base/config/deviceconfigrepo.h>
#include <base/core/littleendian.h>
#include <base/device/idtables.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>

namespace Lzl::Amp2 {

namespace {

// Texts of the info records are zero-terminated inside their field.
void putSchemeText(QByteArray &record, qsizetype offset, qsizetype size, const QString &text)
{
    const QByteArray bytes = text.toLatin1().left(size - 1);
    record.replace(offset, bytes.size(), bytes);
}

QString schemeText(const Lzk::TreeItem *item, QStringView tag)
{
    return item ? item->childData(tag, 0).toString() : QString();
}

} // namespace

std::unique_ptr<Lzk::DPreset> buildEmptyPreset(const Lzk::DeviceConfigRepo *repo,
                                               const Lzk::DeviceSpecMini &spec)
{
    std::unique_ptr<Lzk::DPreset> preset = repo->createEmptyPresetUP(Lzk::PresetTypes::DaGlobal);
    Lzk::TreeItem *device = preset->deviceItem();
    const int nChannels = Lzk::Amp2::nChannelsForDeviceSpec(spec);
    for (int i = 0; i < nChannels && device->mayAdd(u"input") && device->mayAdd(u"output"); ++i) {
        device->createChild(u"input");
        Lzk::TreeItem *output = device->createChild(u"output");
        output->setChildData(u"input-ref", i);
    }
    return preset;
}

QByteArray buildXoverPresetInfoBin(const Lzk::DPreset *preset,
                                   const Lzk::PresetInfoList::Index &index)
{
    constexpr qsizetype headSize = 152;
    const Lzk::TreeItem *device = preset->deviceItem();
    const Lzk::TreeItem *meta = device->childOrNull(u"speaker-meta", 0);
    const QList<Lzk::TreeItem *> outputs = device->childrenByXmlTag(u"output");

    QByteArray record(headSize, '\0');
    record[0] = char(index.bank);
    record[1] = char(index.idx);
    record[2] = char(outputs.size());
    record[3] = char(device->childData(u"samplerate", 0).toInt());
    if (meta) {
        Lzk::storeLe<quint16>(record.data() + 4,
                              quint16(meta->childData(u"nominal-band", 0).toInt()));
        Lzk::storeLe<quint16>(record.data() + 6,
                              quint16(meta->childData(u"nominal-band", 1).toInt()));
    }
    putSchemeText(record, 8, 16, schemeText(meta, u"product-line-id"));
    putSchemeText(record, 24, 24, schemeText(meta, u"product-line-name"));
    putSchemeText(record, 48, 16, schemeText(meta, u"speaker-component-id"));
    putSchemeText(record, 64, 24, schemeText(meta, u"speaker-component-name"));
    putSchemeText(record, 88, 16, schemeText(meta, u"preset-id"));
    putSchemeText(record, 104, 24, schemeText(meta, u"preset-display-name"));
    for (const Lzk::TreeItem *output : outputs) {
        QByteArray channel(4, '\0');
        const Lzk::TreeItem *channelMeta = output->childOrNull(u"speaker-channel-meta", 0);
        if (channelMeta)
            channel[0] = char(channelMeta->childData(u"speaker-channel-category", 0).toInt());
        record += channel;
    }
    return record;
}

QByteArray buildPowerAmpPresetInfoBin(const Lzk::DPreset *preset,
                                      const Lzk::PresetInfoList::Index &index)
{
    constexpr qsizetype headSize = 84;
    constexpr qsizetype modeSize = 52;
    constexpr int maxTags = 8;
    const Lzk::TreeItem *device = preset->deviceItem();
    const QList<Lzk::TreeItem *> modes = device->childrenByXmlTag(u"operation-mode");
    // An amp id reads "<product line>.<amp>"; without a dot the whole id names the amp.
    const QString ampId = device->childData(u"amp-id", 0).toString();
    const qsizetype dot = ampId.lastIndexOf(QLatin1Char('.'));

    QByteArray record(headSize, '\0');
    record[0] = char(index.bank);
    record[1] = char(index.idx);
    record[2] = char(modes.size());
    putSchemeText(record, 4, 16, dot < 0 ? QString() : ampId.left(dot));
    putSchemeText(record, 44, 16, dot < 0 ? ampId : ampId.mid(dot + 1));
    putSchemeText(record, 60, 24, device->childData(u"name", 0).toString());
    for (const Lzk::TreeItem *mode : modes) {
        QByteArray modeRecord(modeSize, '\0');
        const QList<Lzk::TreeItem *> outputs = mode->childrenByXmlTag(u"output");
        const int nChannels = int(qMin<qsizetype>(outputs.size(), maxTags));
        modeRecord[0] = char(nChannels);
        putSchemeText(modeRecord, 4, 16, mode->childData(u"amp-mode-id", 0).toString());
        for (int c = 0; c < nChannels; ++c) {
            const QByteArray tag
                = outputs.at(c)->childData(u"channel-tag", 0).toString().toLatin1();
            modeRecord.replace(20 + 4 * c, qMin<qsizetype>(tag.size(), 4), tag.left(4));
        }
        record += modeRecord;
    }
    return record;
}

QList<Lzk::TIAddr> FlexRoute::outputMultiMapForLC(const Lzk::DPreset *preset,
                                                  const Lzk::TIAddr &lcAddr)
{
    QList<Lzk::TIAddr> outputs;
    const Lzk::TreeItem *device = preset->deviceItem();
    // The channel is the input level of the address; a control may name an item below it.
    const int inputIndex = lcAddr.positionOf(u"input");
    const int channel = inputIndex < 0 ? lcAddr.lastIndex() : inputIndex;
    const QList<Lzk::TreeItem *> all = device->childrenByXmlTag(u"output");
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i)->childData(u"input-ref", 0).toInt() == channel)
            outputs.append(Lzk::TIAddr{"device", "output", i});
    }
    return outputs;
}

} // namespace Lzl::Amp2
