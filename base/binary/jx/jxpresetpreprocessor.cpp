#include "jxpresetpreprocessor.h"

#include "jxpresetcontext.h"

#include <base/binary/binaryerrors.h>
#include <base/config/deviceconfigrepo.h>
#include <base/core/logging.h>
#include <base/device/devicedata.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/tiaddr.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemaddresshelper.h>

namespace JxBin {

using Lzk::DPreset;
using Lzk::TreeItem;
namespace Helper = Lzk::TreeItemAddressHelper;

namespace {

int componentIndexOf(const DPreset &preset)
{
    const TreeItem *item = preset.itemForAddressOrNull(PresetPreprocessor::componentIndexAddress());
    return item ? item->value().toInt() : -1;
}

} // namespace

PresetPreprocessor::PresetPreprocessor(const Lzk::DeviceConfigRepo *repo)
    : m_repo(repo)
{}

const Lzk::TIAddr &PresetPreprocessor::componentIndexAddress()
{
    static const Lzk::TIAddr address{"device", "component-spec-mini", "component-idx"};
    return address;
}

Lzk::AbstractPresetPreprocessor::Parts
PresetPreprocessor::process(const DPreset &preset, const Lzk::DeviceData &deviceData) const
{
    const int nComponents = m_repo->nComponents(deviceData);
    if (nComponents <= 1)
        return {};
    Parts parts = split(preset);
    if (qsizetype(parts.size()) != nComponents)
        throw Lzk::PresetIncompatible(
            preset.readValue(Lzk::TIAddr{"device", "name"}).toString(),
            deviceData.name(),
            QStringLiteral("Component number mismatch: %1 in device, %2 in preset")
                .arg(nComponents)
                .arg(parts.size()));
    return parts;
}

Lzk::AbstractPresetPreprocessor::Parts PresetPreprocessor::split(const DPreset &preset) const
{
    const QList<int> outDivision
        = preset.readValue(Lzk::TIAddr{"context", "out-division"}).value<QList<int>>();
    qCDebug(lcBinary) << "split Out Division:" << outDivision;
    Parts parts;
    int offset = 0;
    for (qsizetype k = 0; k < outDivision.size(); ++k) {
        std::unique_ptr<DPreset> part = preset.clone();
        Helper::tryWrite(part.get(), componentIndexAddress(), int(k));
        TreeItem *device = part->deviceItem();
        device->removeAllChildrenWithTag(u"output");
        const int nOutputs = qMax(outDivision.at(k), 0);
        for (int i = 0; i < nOutputs; ++i) {
            std::unique_ptr<TreeItem> output
                = preset.itemForAddress(Helper::out(offset + i))->clone();
            qCDebug(lcBinary) << "part" << k << ", output:" << i + 1
                              << ", delay:" << output->childData(u"delay", 0).toDouble();
            device->addChild(output.release());
        }
        part->setPresetTypeId(preset.presetTypeId());
        parts.push_back(std::move(part));
        offset += nOutputs;
    }
    return parts;
}

std::unique_ptr<DPreset> PresetPreprocessor::unprocess(Parts parts,
                                                       const Lzk::DeviceData &deviceData) const
{
    const int nParts = int(parts.size());
    if (parts.empty())
        throw Lzk::PresetUnprocessingError(0, QStringLiteral("Need at least one preset part"));
    QList<int> counts{Helper::nOutputs(parts.front().get())};

    std::unique_ptr<DPreset> merged;
    if (nParts == 1) {
        merged = std::move(parts.front());
    } else {
        merged = parts.front()->clone();
        const int first = componentIndexOf(*merged);
        if (first != 0 && first != -1)
            throw Lzk::PresetUnprocessingError(
                nParts,
                QStringLiteral("Wrong component idx: %1 (on initial component)").arg(first));
        for (int k = 1; k < nParts; ++k) {
            const DPreset &part = *parts.at(k);
            const int index = componentIndexOf(part);
            if (index != -1 && index != k)
                throw Lzk::PresetUnprocessingError(
                    nParts,
                    QStringLiteral("Wrong component idx: %1 (on component %2)").arg(index).arg(k));
            const QList<TreeItem *> outputs = part.deviceItem()->childrenByXmlTag(u"output");
            for (const TreeItem *output : outputs)
                merged->deviceItem()->addChild(output->clone().release());
            counts.append(int(outputs.size()));
        }
    }
    Helper::tryWrite(merged.get(), componentIndexAddress(), -1);
    auto context = std::make_shared<PresetContext>(deviceData.typeId());
    context->outDivision = counts;
    merged->setContext(std::move(context));
    return merged;
}

} // namespace JxBin
