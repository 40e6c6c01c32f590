#include "jxpresetrepo.h"

#include <base/binary/jx/jxpresetcontext.h>
#include <base/binary/jx/jxpresetmapper.h>
#include <base/device/tdevicedata.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/treeitem.h>

#include <tests/base/presettree/shippeddescription.h>

namespace ZkTest {

JxPresetRepo::JxPresetRepo()
    : m_jx(readShippedDescription("jx.zkx"))
    , m_preprocessor(std::make_unique<JxBin::PresetPreprocessor>(this))
{}

JxPresetRepo::~JxPresetRepo() = default;

const Lzk::PresetDescription *JxPresetRepo::configByPresetTypeId(Lzk::PresetTypeId) const
{
    return m_jx.get();
}

std::unique_ptr<Lzk::PresetBinaryFileMapperInterface>
JxPresetRepo::buildBinaryMapperForPresetTypeId(Lzk::PresetTypeId id) const
{
    if (id != jxType)
        return {};
    return std::make_unique<JxBin::PresetBinaryFileMapper>(m_jx.get());
}

const Lzk::AbstractPresetPreprocessor *JxPresetRepo::presetPreprocessor(Lzk::DeviceTypeId) const
{
    return m_preprocessor.get();
}

Lzk::DeviceData JxPresetRepo::deviceData(int nComponents, quint8 startupPreset)
{
    Lzk::tDeviceData record;
    record.deviceTypeId = 257;
    record.nComponentsClaimed = quint8(nComponents);
    record.startupPreset = startupPreset;
    return Lzk::DeviceData(record);
}

std::unique_ptr<Lzk::DPreset> JxPresetRepo::makePreset(const QString &name,
                                                       const QList<int> &outDivision) const
{
    int nOutputs = 0;
    for (const int n : outDivision)
        nOutputs += n;
    auto preset = std::make_unique<Lzk::DPreset>(m_jx.get());
    preset->setPresetTypeId(jxType);
    preset->setNChildren(Lzk::TIAddr{"device"}, QStringLiteral("output"), nOutputs);
    preset->deviceItem()->setChildData(u"name", name);
    for (int o = 0; o < nOutputs; ++o)
        preset->deviceItem()->child(u"output", o)->setChildData(u"delay", 10 * (o + 1));
    auto context = std::make_shared<JxBin::PresetContext>(Lzk::DeviceTypeId{257});
    context->outDivision = outDivision;
    preset->setContext(context);
    return preset;
}

} // namespace ZkTest
