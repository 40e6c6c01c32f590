#include "ixopresetpreprocessor.h"

#include <base/config/deviceconfigrepo.h>
#include <base/core/logging.h>
#include <base/device/devicedata.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>

#include <ranges>

namespace Ixo {

using Lzk::DPreset;
using Lzk::TreeItem;

namespace {

constexpr int outputsPerPart = 8;
constexpr quint16 flipOutputsFlag = 0x0001;

} // namespace

PresetPreprocessor::PresetPreprocessor(const Lzk::DeviceConfigRepo *repo)
    : m_repo(repo)
{}

Lzk::AbstractPresetPreprocessor::Parts
PresetPreprocessor::process(const DPreset &preset, const Lzk::DeviceData &deviceData) const
{
    const int nComponents = m_repo->nComponents(deviceData);
    if (deviceData.genericFlags() & flipOutputsFlag) {
        std::unique_ptr<DPreset> flipped = preset.clone();
        flipOutputs(*flipped);
        if (nComponents < 2) {
            Parts parts;
            parts.push_back(std::move(flipped));
            return parts;
        }
        return split(*flipped, nComponents);
    }
    return nComponents > 1 ? split(preset, nComponents) : Parts{};
}

void PresetPreprocessor::flipOutputs(DPreset &preset) const
{
    qCDebug(lcBinary) << "Flipping outputs...";
    TreeItem *device = preset.deviceItem();
    std::vector<std::unique_ptr<TreeItem>> clones;
    for (const TreeItem *output : device->childrenByXmlTag(u"output"))
        clones.push_back(output->clone());
    device->removeAllChildrenWithTag(u"output");
    for (std::unique_ptr<TreeItem> &output : std::views::reverse(clones))
        device->addChild(output.release());
}

Lzk::AbstractPresetPreprocessor::Parts PresetPreprocessor::split(const DPreset &preset,
                                                                 int nParts) const
{
    const QList<TreeItem *> sources = preset.deviceItem()->childrenByXmlTag(u"output");
    Parts parts;
    for (int i = 0; i < nParts; ++i) {
        std::unique_ptr<DPreset> part = preset.clone();
        TreeItem *device = part->deviceItem();
        device->removeAllChildrenWithTag(u"output");
        for (int j = 0; j < outputsPerPart; ++j) {
            const int s = outputsPerPart * i + j;
            if (s < sources.size()) {
                std::unique_ptr<TreeItem> output = sources.at(s)->clone();
                if (output->hasChild(u"nr"))
                    output->setChildData(u"nr", j + 1);
                qCDebug(lcBinary) << "part" << i << ", output:" << j + 1
                                  << ", delay:" << output->childData(u"delay", 0).toDouble();
                device->addChild(output.release());
            } else {
                device->createChild(u"output")->setChildData(u"mute", true);
            }
        }
        part->setPresetTypeId(preset.presetTypeId());
        parts.push_back(std::move(part));
    }
    return parts;
}

} // namespace Ixo
