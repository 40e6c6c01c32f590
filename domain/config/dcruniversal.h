#pragma once

#include <base/config/deviceconfigrepo.h>

#include <QDir>
#include <QString>

#include <memory>

namespace Lzk {
class AbstractPresetPreprocessor;
class BinaryConverter;
class ModelConfigRepo;
class PresetDescription;
class TrivialPresetPreprocessor;
} // namespace Lzk

namespace Lzl {

class DeveloperPresetDescription;
class UserPresetDescription;

// The program's device configuration repository, read at start-up from the definition files
// and the model configuration of one folder.
class DCRUniversal final : public Lzk::DeviceConfigRepo
{
    Q_OBJECT
public:
    // File names relative to the folder. The defaults of the first four concrete files are
    // not what the program ships; shippedFnams() has the names start-up uses.
    struct ZkxFnams
    {
        QString base = QStringLiteral("system_base.zkx");
        QString zpr = QStringLiteral("zpr.zkx");                      // 6500
        QString kt2 = QStringLiteral("kt2.zkx");                      // 2000
        QString wbrn2 = QStringLiteral("wbrn2.zkx");                  // 6401
        QString zprUser = QStringLiteral("zpr_user.zkx");             // 6501
        QString virtualMatrix = QStringLiteral("virtual_matrix.zkx"); // 6502, 6504
        QString jx = QStringLiteral("jx.zkx");                        // 250, 251, 360
        QString rdmx = QStringLiteral("rdmx.zkx");                    // 252
        QString daXover = QStringLiteral("dsp_amp_xover.zkx");        // 4000
        QString daGlobal = QStringLiteral("dsp_amp_global.zkx");      // 4001, 4003
        QString daAmp = QStringLiteral("dsp_amp_amp.zkx");            // 4002
        QString modelConfig; // empty: no model configuration file
    };

    // The names that go with the folder ":/zkx".
    static ZkxFnams shippedFnams();
    static QString shippedFolder() { return QStringLiteral(":/zkx"); }

    // A broken definition ends the process with a fatal log line; errors of the model
    // configuration are thrown.
    DCRUniversal(const QDir &folder, const ZkxFnams &fnams, QObject *parent = nullptr);
    ~DCRUniversal() override;

    const Lzk::PresetDescription *
    configByPresetTypeId(Lzk::PresetTypeId presetTypeId) const override;
    // A family whose mapper this build does not have yet gets a place holder that throws
    // TreeExportFailure or TreeImportFailure on use.
    std::unique_ptr<Lzk::PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(Lzk::PresetTypeId presetTypeId) const override;
    const Lzk::AbstractPresetPreprocessor *
    presetPreprocessor(Lzk::DeviceTypeId deviceTypeId) const override;
    const Lzk::ModelConfigRepo *modelConfigRepo() const override;
    // Over this repository; lives as long as it.
    const Lzk::BinaryConverter *binaryConverter() const;

private:
    void readDefinitions(const QDir &folder, const ZkxFnams &fnams);

    // Declared in construction order; destroyed the other way round, descriptions before the
    // model configuration they point to.
    std::unique_ptr<Lzk::ModelConfigRepo> m_modelConfig;
    std::unique_ptr<DeveloperPresetDescription> m_zpr;
    std::unique_ptr<DeveloperPresetDescription> m_kt2;
    std::unique_ptr<DeveloperPresetDescription> m_wbrn2;
    std::unique_ptr<UserPresetDescription> m_zprUser;
    std::unique_ptr<Lzk::PresetDescription> m_virtualMatrix;
    std::unique_ptr<Lzk::PresetDescription> m_jx;
    std::unique_ptr<Lzk::PresetDescription> m_rdmx;
    std::unique_ptr<DeveloperPresetDescription> m_daXover;
    std::unique_ptr<Lzk::PresetDescription> m_daGlobal;
    std::unique_ptr<Lzk::PresetDescription> m_daAmp;
    std::unique_ptr<Lzk::TrivialPresetPreprocessor> m_trivialPreprocessor;
    std::unique_ptr<Lzk::AbstractPresetPreprocessor> m_jxPreprocessor;
    Lzk::BinaryConverter *m_converter = nullptr; // child of this
};

} // namespace Lzl
