#pragma once

#include "xoverpresetinfolist.h"

namespace Lzk {

// The power-amp presets an Amp2 device stores, grouped by product line, then amp, in the
// order of first appearance.
class PowerAmpPresetInfoList
{
public:
    // Product line, amp.
    using FullId = std::tuple<ZsdId::IdType, ZsdId::IdType>;
    static constexpr int maxChannelsPerMode = 8;

    struct Info
    {
        QString ampName;
        ZsdId::IdType productLineId;
        ZsdId::IdType ampId;
        // One pair per operation mode: its id and the tags of its channels in output order.
        QList<QPair<QString, QList<QString>>> ampModes;
        PresetAddr addr = PresetInfoList::Index{};

        FullId fullId() const { return {productLineId, ampId}; }
    };

    PowerAmpPresetInfoList() = default;
    // Reads a whole block of head records, each followed by its mode records. Throws
    // PresetListParseFailed or TreeImportFailure on a broken block; duplicates are logged
    // and skipped.
    explicit PowerAmpPresetInfoList(QByteArray block);

    // Throws DuplicateInfoException when the full id is listed already; the first one stays.
    void addInfo(const Info &info);

    int nProductLines() const { return int(m_productLines.size()); }
    int nAmps() const;
    bool contains(const FullId &id) const { return find(id) != nullptr; }
    // A shared empty Info when the id is not listed.
    const Info &info(const FullId &id) const;
    QSet<PresetInfoList::Index> usedPresetIdxs() const;
    QString toString() const;

private:
    using Amps = QList<QPair<ZsdId::IdType, Info>>;

    const Info *find(const FullId &id) const;

    QList<QPair<ZsdId::IdType, Amps>> m_productLines;
};

} // namespace Lzk
