#pragma once

#include <base/binary/jx/jxpresetpreprocessor.h>
#include <base/config/deviceconfigrepo.h>
#include <base/device/devicedata.h>
#include <base/presettree/presetdescription.h>

#include <memory>

namespace ZkTest {

// Presets of the shipped JX definition, split by the JX preprocessor into one image per DSP
// component: the smallest real family with multi-part presets.
class JxPresetRepo final : public Lzk::DeviceConfigRepo
{
public:
    static constexpr Lzk::PresetTypeId jxType{251};

    JxPresetRepo();
    ~JxPresetRepo() override;

    const Lzk::PresetDescription *configByPresetTypeId(Lzk::PresetTypeId id) const override;
    std::unique_ptr<Lzk::PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(Lzk::PresetTypeId id) const override;
    const Lzk::AbstractPresetPreprocessor *presetPreprocessor(Lzk::DeviceTypeId) const override;

    // A configurable system (type 257) that claims nComponents DSP components.
    static Lzk::DeviceData deviceData(int nComponents, quint8 startupPreset = 0);
    // A named preset whose outputs carry the delays 10, 20, 30 ... and are divided among the
    // components as outDivision says.
    std::unique_ptr<Lzk::DPreset> makePreset(const QString &name,
                                             const QList<int> &outDivision) const;

private:
    std::unique_ptr<Lzk::PresetDescription> m_jx;
    std::unique_ptr<JxBin::PresetPreprocessor> m_preprocessor;
};

} // namespace ZkTest
