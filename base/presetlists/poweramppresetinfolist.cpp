#include "poweramppresetinfolist.h"

#include "presetlisterrors.h"

#include <base/binary/namefromfixedbuffer.h>
#include <base/core/logging.h>
#include <base/core/recordcodec.h>

#include <QDebug>

#include <algorithm>

namespace Lzk {

namespace {

// Head of one power-amp preset; its operation-mode records follow it at once.
struct tPresetInfoPowerAmp
{
    static constexpr qsizetype byteSize = 84;
    quint8 bank = 0;
    quint8 idx = 0;
    quint8 nModes = 0;
    quint8 reserved = 0;
    std::array<quint8, 16> productLineId{};
    std::array<quint8, 24> reserved2{};
    std::array<quint8, 16> ampId{};
    std::array<quint8, 24> ampName{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.bank, r.idx, r.nModes, r.reserved, r.productLineId, r.reserved2, r.ampId, r.ampName);
    }
};
static_assert(describedSize<tPresetInfoPowerAmp>() == tPresetInfoPowerAmp::byteSize);

struct tPresetInfoAmpMode
{
    static constexpr qsizetype byteSize = 52;
    static constexpr int tagSize = 4;
    quint8 nChannels = 0;
    std::array<quint8, 3> reserved{};
    std::array<quint8, 16> modeId{};
    std::array<std::array<quint8, tagSize>, PowerAmpPresetInfoList::maxChannelsPerMode> tags{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.nChannels, r.reserved, r.modeId, r.tags);
    }
};
static_assert(describedSize<tPresetInfoAmpMode>() == tPresetInfoAmpMode::byteSize);

template <size_t N>
QString ampText(const std::array<quint8, N> &field, bool demandTermination = true)
{
    return QString::fromLatin1(nameFromFixedBuffer(
        reinterpret_cast<const char *>(field.data()), int(N), demandTermination));
}

} // namespace

PowerAmpPresetInfoList::PowerAmpPresetInfoList(QByteArray block)
{
    RecordReader reader(block);
    while (reader.remaining() >= tPresetInfoPowerAmp::byteSize) {
        tPresetInfoPowerAmp head;
        reader(head);
        const qsizetype needed = tPresetInfoAmpMode::byteSize * head.nModes;
        if (reader.remaining() < needed) {
            throw PresetListParseFailed(
                QStringLiteral("%1 amp modes claimed, %2 bytes left (need %3)")
                    .arg(head.nModes)
                    .arg(reader.remaining())
                    .arg(needed));
        }
        Info info;
        info.ampName = ampText(head.ampName);
        info.productLineId = ZsdId::IdType(ampText(head.productLineId));
        info.ampId = ZsdId::IdType(ampText(head.ampId));
        info.addr = PresetInfoList::Index{head.idx, false, head.bank};
        for (int j = 0; j < head.nModes; ++j) {
            tPresetInfoAmpMode mode;
            reader(mode);
            const QString modeId = ampText(mode.modeId);
            if (mode.nChannels > maxChannelsPerMode) {
                throw PresetListParseFailed(
                    QStringLiteral("Claiming %1 channels for amp mode %2 - only %3 supported")
                        .arg(mode.nChannels)
                        .arg(j)
                        .arg(maxChannelsPerMode));
            }
            QList<QString> tags;
            for (int t = 0; t < mode.nChannels; ++t)
                tags.append(ampText(mode.tags.at(size_t(t)), false));
            info.ampModes.append({modeId, tags});
        }
        try {
            addInfo(info);
        } catch (const DuplicateInfoException &e) {
            qCWarning(lcBinary) << "Ignoring duplicate amp meta:" << e.first() << e.second();
        }
    }
}

void PowerAmpPresetInfoList::addInfo(const Info &info)
{
    auto line = std::find_if(m_productLines.begin(), m_productLines.end(), [&](const auto &p) {
        return p.first == info.productLineId;
    });
    if (line == m_productLines.end())
        line = m_productLines.insert(m_productLines.end(), {info.productLineId, {}});
    Amps &amps = line->second;
    const bool known = std::any_of(
        amps.cbegin(), amps.cend(), [&](const auto &a) { return a.first == info.ampId; });
    if (known)
        throw DuplicateInfoException(info.productLineId.text(), info.ampId.text());
    amps.append({info.ampId, info});
}

int PowerAmpPresetInfoList::nAmps() const
{
    int n = 0;
    for (const auto &line : m_productLines)
        n += int(line.second.size());
    return n;
}

const PowerAmpPresetInfoList::Info *PowerAmpPresetInfoList::find(const FullId &id) const
{
    for (const auto &line : m_productLines) {
        if (line.first != std::get<0>(id))
            continue;
        for (const auto &amp : line.second) {
            if (amp.first == std::get<1>(id))
                return &amp.second;
        }
        return nullptr;
    }
    return nullptr;
}

const PowerAmpPresetInfoList::Info &PowerAmpPresetInfoList::info(const FullId &id) const
{
    static const Info empty;
    const Info *found = find(id);
    return found ? *found : empty;
}

QSet<PresetInfoList::Index> PowerAmpPresetInfoList::usedPresetIdxs() const
{
    QSet<PresetInfoList::Index> used;
    for (const auto &line : m_productLines) {
        for (const auto &amp : line.second) {
            if (const auto *slot = std::get_if<PresetInfoList::Index>(&amp.second.addr))
                used.insert(*slot);
        }
    }
    return used;
}

QString PowerAmpPresetInfoList::toString() const
{
    return QStringLiteral("PowerAmpPresetInfoList(nAmps=%1,nProductLines=%2)")
        .arg(nAmps())
        .arg(nProductLines());
}

} // namespace Lzk
