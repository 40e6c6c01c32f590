#include "xoverpresetinfolist.h"

#include "presetlisterrors.h"

#include <base/binary/namefromfixedbuffer.h>
#include <base/core/logging.h>
#include <base/core/recordcodec.h>

#include <QDebug>

#include <algorithm>

namespace Lzk {

namespace {

// Head of one speaker preset; its channel records follow it at once.
struct tPresetInfoXover
{
    static constexpr qsizetype byteSize = 152;
    quint8 bank = 0;
    quint8 idx = 0;
    quint8 nChannels = 0;
    quint8 samplerate = 0;
    quint16 bandLowHz = 0;
    quint16 bandHighHz = 0;
    std::array<quint8, 16> productLineId{};
    std::array<quint8, 24> productLineName{};
    std::array<quint8, 16> componentId{};
    std::array<quint8, 24> componentName{};
    std::array<quint8, 16> presetId{};
    std::array<quint8, 24> presetName{};
    std::array<quint8, 24> hashName{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.bank, r.idx, r.nChannels, r.samplerate, r.bandLowHz, r.bandHighHz);
        io(r.productLineId, r.productLineName, r.componentId, r.componentName);
        io(r.presetId, r.presetName, r.hashName);
    }
};
static_assert(describedSize<tPresetInfoXover>() == tPresetInfoXover::byteSize);

constexpr qsizetype channelRecordSize = 4; // the category in byte 0

template <size_t N> QString xoverText(const std::array<quint8, N> &field)
{
    return QString::fromLatin1(
        nameFromFixedBuffer(reinterpret_cast<const char *>(field.data()), int(N), true));
}

QString brandKey(const QString &productLineId)
{
    const qsizetype dot = productLineId.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? productLineId : productLineId.left(dot);
}

} // namespace

XoverPresetInfoList::XoverPresetInfoList(QByteArray block, const BrandMap &brandMap)
{
    RecordReader reader(block);
    while (reader.remaining() >= tPresetInfoXover::byteSize) {
        tPresetInfoXover head;
        reader(head);
        const qsizetype channelBytes = channelRecordSize * head.nChannels;
        if (reader.remaining() < channelBytes) {
            throw PresetListParseFailed(QStringLiteral("%1 channels claimed, %2 bytes left")
                                            .arg(head.nChannels)
                                            .arg(reader.remaining()));
        }
        Info info;
        info.productLineId = ZsdId::IdType(xoverText(head.productLineId));
        info.productLineName = xoverText(head.productLineName);
        info.componentId = ZsdId::IdType(xoverText(head.componentId));
        info.componentName = xoverText(head.componentName);
        info.presetId = ZsdId::IdType(xoverText(head.presetId));
        info.presetName = xoverText(head.presetName);
        xoverText(head.hashName); // must be terminated like the other texts
        info.samplerate = head.samplerate;
        info.addr = PresetInfoList::Index{head.idx, false, head.bank};
        if (!brandMap.isEmpty())
            info.brandName = brandMap.value(ZsdId::IdType(brandKey(info.productLineId.text())));
        for (int c = 0; c < head.nChannels; ++c) {
            const QByteArrayView channel = reader.bytes(channelRecordSize);
            info.categories.append(quint8(channel.at(0)));
        }
        try {
            addInfo(info);
        } catch (const DuplicateInfoException &e) {
            qCWarning(lcBinary) << "Ignoring duplicate meta:" << e.first() << e.second();
        }
    }
}

void XoverPresetInfoList::addInfo(const Info &info)
{
    auto line = std::find_if(m_productLines.begin(), m_productLines.end(), [&](const auto &p) {
        return p.first == info.productLineId;
    });
    if (line == m_productLines.end())
        line = m_productLines.insert(m_productLines.end(), {info.productLineId, {}});
    Speakers &speakers = line->second;
    auto speaker = std::find_if(speakers.begin(), speakers.end(), [&](const auto &s) {
        return s.first == info.componentId;
    });
    if (speaker == speakers.end())
        speaker = speakers.insert(speakers.end(), {info.componentId, {}});
    Presets &presets = speaker->second;
    const bool known = std::any_of(
        presets.cbegin(), presets.cend(), [&](const auto &p) { return p.first == info.presetId; });
    if (known) {
        throw DuplicateInfoException(info.productLineId.text() + QLatin1Char('.')
                                         + info.componentId.text(),
                                     info.presetId.text());
    }
    presets.append({info.presetId, info});
}

int XoverPresetInfoList::nPresets() const
{
    int n = 0;
    for (const auto &line : m_productLines) {
        for (const auto &speaker : line.second)
            n += int(speaker.second.size());
    }
    return n;
}

const XoverPresetInfoList::Info *XoverPresetInfoList::find(const FullId &id) const
{
    for (const auto &line : m_productLines) {
        if (line.first != std::get<0>(id))
            continue;
        for (const auto &speaker : line.second) {
            if (speaker.first != std::get<1>(id))
                continue;
            for (const auto &preset : speaker.second) {
                if (preset.first == std::get<2>(id))
                    return &preset.second;
            }
            return nullptr;
        }
        return nullptr;
    }
    return nullptr;
}

const XoverPresetInfoList::Info &XoverPresetInfoList::info(const FullId &id) const
{
    static const Info empty;
    const Info *found = find(id);
    return found ? *found : empty;
}

QSet<PresetInfoList::Index> XoverPresetInfoList::usedPresetIdxs() const
{
    QSet<PresetInfoList::Index> used;
    for (const auto &line : m_productLines) {
        for (const auto &speaker : line.second) {
            for (const auto &preset : speaker.second) {
                if (const auto *slot = std::get_if<PresetInfoList::Index>(&preset.second.addr))
                    used.insert(*slot);
            }
        }
    }
    return used;
}

QString XoverPresetInfoList::toString() const
{
    return QStringLiteral("XoverPresetInfoList(nPresets=%1,nProductLines=%2)")
        .arg(nPresets())
        .arg(nProductLines());
}

} // namespace Lzk
