#pragma once

#include "presetinfolist.h"

#include <base/zsd/zsdid.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <tuple>
#include <variant>

namespace Lzk {

// Where a preset is stored: a device slot, or the row of a library's preset table.
using PresetAddr = std::variant<PresetInfoList::Index, int>;
// Brand id to brand name, as a device sends it in front of its crossover list.
using BrandMap = QHash<ZsdId::IdType, QString>;

// The speaker (crossover) presets an Amp2 device stores, grouped by product line, then
// speaker, in the order of first appearance.
class XoverPresetInfoList
{
public:
    // Product line, speaker component, preset.
    using FullId = std::tuple<ZsdId::IdType, ZsdId::IdType, ZsdId::IdType>;

    struct Info
    {
        QString productLineName;
        QString componentName;
        ZsdId::IdType productLineId;
        ZsdId::IdType componentId;
        ZsdId::IdType presetId;
        QString presetName;
        QString brandName;
        QList<qint32> categories; // one channel category per output
        quint8 samplerate = 0;    // value-list index, 0 = 44100 Hz
        PresetAddr addr = PresetInfoList::Index{};

        FullId fullId() const { return {productLineId, componentId, presetId}; }
    };

    XoverPresetInfoList() = default;
    // Reads a whole block of head records, each followed by its channel records. Throws
    // PresetListParseFailed or TreeImportFailure on a broken block; duplicates are logged
    // and skipped.
    XoverPresetInfoList(QByteArray block, const BrandMap &brandMap);

    // Throws DuplicateInfoException when the full id is listed already; the first one stays.
    void addInfo(const Info &info);

    int nProductLines() const { return int(m_productLines.size()); }
    int nPresets() const;
    bool contains(const FullId &id) const { return find(id) != nullptr; }
    // A shared empty Info when the id is not listed.
    const Info &info(const FullId &id) const;
    QSet<PresetInfoList::Index> usedPresetIdxs() const;
    QString toString() const;

private:
    using Presets = QList<QPair<ZsdId::IdType, Info>>;
    using Speakers = QList<QPair<ZsdId::IdType, Presets>>;

    const Info *find(const FullId &id) const;

    QList<QPair<ZsdId::IdType, Speakers>> m_productLines;
};

} // namespace Lzk
