#include "cusconeqvalue.h"

#include "cusconrecords.h"

#include <base/binary/descriptionraw.h>
#include <base/cuscon/cusconvalue.h>
#include <base/device/idtables.h>
#include <base/presetdsp/filteritems.h>
#include <base/presettree/abstractpresetdescriptionrepo.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>

#include <cmath>
#include <stdexcept>

namespace Lzk {

namespace {

constexpr int maxEqtype = 10;

} // namespace

bool operator==(const CusConGainValue &a, const CusConGainValue &b)
{
    return a.isMute == b.isMute
           && std::abs(a.gain - b.gain) * 1e12 <= std::min(std::abs(a.gain), std::abs(b.gain));
}

CusConEqValue::CusConEqValue(std::unique_ptr<const Bands> bands)
    : m_bands(std::move(bands))
{}

bool operator==(const CusConEqValue &a, const CusConEqValue &b)
{
    if (!a.m_bands || !b.m_bands || a.m_bands->size() != b.m_bands->size())
        return false;
    for (qsizetype i = 0; i < a.m_bands->size(); ++i) {
        const CusConEqValue::Band &x = a.m_bands->at(i);
        const CusConEqValue::Band &y = b.m_bands->at(i);
        if (x.first.freq != y.first.freq || x.first.type != y.first.type || x.first.q != y.first.q
            || x.first.gain != y.first.gain || x.second != y.second)
            return false;
    }
    return true;
}

const PresetDescription &eqEditingDescription(const AbstractPresetDescriptionRepo &repo)
{
    const PresetDescription *description = repo.configByPresetTypeId(PresetTypes::VirtualMatrix);
    if (!description)
        throw Exception(QStringLiteral("No description of preset type %1 for EQ values")
                            .arg(toInt(PresetTypes::VirtualMatrix)));
    return *description;
}

QList<tBiquad> CusConEqValue::toBinary(const AbstractPresetDescriptionRepo &repo) const
{
    QList<tBiquad> records;
    if (!m_bands)
        return records;
    const PresetDescription &d = eqEditingDescription(repo);
    records.reserve(m_bands->size());
    for (const auto &[param, active] : std::as_const(*m_bands)) {
        tBiquad record;
        record.quality = Bin::rawFromDescription(d, u"quality", param.q, 32);
        record.flags = quint16((int(param.type) & 0x0F) << tBiquad::EqtypeShift) | tBiquad::IsEqFlag
                       | tBiquad::ValidFlag;
        if (active)
            record.flags |= tBiquad::ActiveFlag;
        record.gain = quint16(Bin::rawFromDescription(d, u"gain", param.gain, 16));
        record.frequency = quint16(Bin::rawFromDescription(d, u"frequency", param.freq, 16));
        records.append(record);
    }
    return records;
}

CusConEqValue CusConEqValue::fromBinary(const QList<tBiquad> &records,
                                        const AbstractPresetDescriptionRepo &repo)
{
    const PresetDescription &d = eqEditingDescription(repo);
    auto bands = std::make_unique<Bands>();
    bands->reserve(records.size());
    for (const tBiquad &record : records) {
        const int type = (record.flags >> tBiquad::EqtypeShift) & 0x0F;
        if (type > maxEqtype)
            throw IllegalCusConValue(QStringLiteral("Unsupported EqType %1").arg(type));
        if (!(record.flags & tBiquad::ValidFlag))
            throw IllegalCusConValue(QStringLiteral("tBiquad invalid"));
        BiquadParam param;
        param.freq = Bin::valueFromDescription(d, u"frequency", record.frequency);
        param.type = Eqtype(type);
        param.q = Bin::valueFromDescription(d, u"quality", record.quality);
        param.gain = Bin::valueFromDescription(d, u"gain", record.gain);
        bands->append({param, bool(record.flags & tBiquad::ActiveFlag)});
    }
    return CusConEqValue(std::move(bands));
}

CusConEqValue CusConEqValue::buildZeroEq(int nBands)
{
    return CusConEqValue(std::make_unique<Bands>(std::max(nBands, 0), Band{BiquadParam{}, false}));
}

CusConEqValue CusConEqValue::fromVmPreset(const DPreset &preset)
{
    const TreeItem *input = preset.deviceItem()->child(u"input", 0);
    auto bands = std::make_unique<Bands>();
    for (const TreeItem *eq : input->childrenByXmlTag(u"eq"))
        bands->append(toBiquadParamExt(eq));
    return CusConEqValue(std::move(bands));
}

std::unique_ptr<DPreset> CusConEqValue::toVmPreset(const AbstractPresetDescriptionRepo &repo) const
{
    auto preset = std::make_unique<DPreset>(&eqEditingDescription(repo));
    preset->setPresetTypeId(PresetTypes::VirtualMatrix);
    const TIAddr inputAddress{"device", "input"};
    preset->setNChildren(inputAddress, QStringLiteral("eq"), nBands());
    const TreeItem *input = preset->itemForAddress(inputAddress);
    for (int i = 0; i < nBands(); ++i)
        writeToTreeItem(i, *input->child(u"eq", i));
    return preset;
}

void CusConEqValue::writeToTreeItem(int index, TreeItem &eq) const
{
    if (!m_bands || index < 0 || index >= m_bands->size())
        throw std::out_of_range("EQ band index out of range");
    writeBiquadParamExtToItem(m_bands->at(index), &eq);
}

} // namespace Lzk
