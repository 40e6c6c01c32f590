#include "dcruniversal.h"

#include "developerpresetdescription.h"
#include "devicetypenames.h"
#include "unavailablepresetpreprocessor.h"
#include "userpresetdescription.h"

#include <base/binary/presetbinaryfilemapperinterface.h>
#include <base/binary/trivialpresetpreprocessor.h>
#include <base/config/modelconfigrepo.h>
#include <base/core/exception.h>
#include <base/presettree/presetdescriptionxmlreader.h>
#include <domain/capabilities/deviceconfighelper.h>

#include <QtGlobal>

namespace Lzl {

using Lzk::PresetTypeId;

DCRUniversal::ZkxFnams DCRUniversal::shippedFnams()
{
    ZkxFnams fnams;
    fnams.zpr = QStringLiteral("dsp.zkx");
    fnams.kt2 = QStringLiteral("dsp1.zkx");
    fnams.wbrn2 = QStringLiteral("dsp2.zkx");
    fnams.zprUser = QStringLiteral("dsp_user.zkx");
    fnams.modelConfig = QStringLiteral("model_config.json");
    return fnams;
}

DCRUniversal::DCRUniversal(const QDir &folder, const ZkxFnams &fnams, QObject *parent)
    : Lzk::DeviceConfigRepo(parent)
    , m_modelConfig(std::make_unique<Lzk::ModelConfigRepo>())
    , m_zpr(std::make_unique<DeveloperPresetDescription>(m_modelConfig.get()))
    , m_kt2(std::make_unique<DeveloperPresetDescription>(m_modelConfig.get()))
    , m_wbrn2(std::make_unique<DeveloperPresetDescription>(m_modelConfig.get()))
    , m_zprUser(std::make_unique<UserPresetDescription>(m_modelConfig.get()))
    , m_virtualMatrix(std::make_unique<Lzk::PresetDescription>(m_modelConfig.get()))
    , m_jx(std::make_unique<Lzk::PresetDescription>(m_modelConfig.get()))
    , m_rdmx(std::make_unique<Lzk::PresetDescription>(m_modelConfig.get()))
    , m_daXover(std::make_unique<DeveloperPresetDescription>(m_modelConfig.get()))
    , m_daGlobal(std::make_unique<Lzk::PresetDescription>(m_modelConfig.get()))
    , m_daAmp(std::make_unique<Lzk::PresetDescription>(m_modelConfig.get()))
    , m_trivialPreprocessor(std::make_unique<Lzk::TrivialPresetPreprocessor>())
    , m_jxPreprocessor(std::make_unique<UnavailablePresetPreprocessor>(QStringLiteral("JX")))
{
    if (!fnams.modelConfig.isEmpty())
        m_modelConfig->addModelInfoFromFile(folder.absoluteFilePath(fnams.modelConfig));
    try {
        readDefinitions(folder, fnams);
    } catch (const Lzk::PresetDescriptionError &e) {
        // Nothing can run on broken definitions.
        qFatal("%s", e.what());
    }
    initDeviceTypeNames();
}

DCRUniversal::~DCRUniversal() = default;

void DCRUniversal::readDefinitions(const QDir &folder, const ZkxFnams &fnams)
{
    Lzk::PresetDescriptionXmlReader reader;
    reader.addBaseFile(folder.absoluteFilePath(fnams.base));
    const std::pair<const QString &, Lzk::PresetDescription *> concrete[] = {
        {fnams.zpr, m_zpr.get()},
        {fnams.kt2, m_kt2.get()},
        {fnams.wbrn2, m_wbrn2.get()},
        {fnams.zprUser, m_zprUser.get()},
        {fnams.virtualMatrix, m_virtualMatrix.get()},
        {fnams.jx, m_jx.get()},
        {fnams.rdmx, m_rdmx.get()},
        {fnams.daXover, m_daXover.get()},
        {fnams.daGlobal, m_daGlobal.get()},
        {fnams.daAmp, m_daAmp.get()},
    };
    for (const auto &[fileName, description] : concrete)
        reader.readDescription(folder.absoluteFilePath(fileName), description);
}

const Lzk::PresetDescription *DCRUniversal::configByPresetTypeId(PresetTypeId presetTypeId) const
{
    switch (Lzk::toInt(presetTypeId)) {
    case 250:
    case 251:
    case 360:
        return m_jx.get();
    case 252:
        return m_rdmx.get();
    case 2000:
        return m_kt2.get();
    case 4000:
        return m_daXover.get();
    case 4001:
    case 4003:
        return m_daGlobal.get();
    case 4002:
        return m_daAmp.get();
    case 6401:
        return m_wbrn2.get();
    case 6500:
        return m_zpr.get();
    case 6501:
        return m_zprUser.get();
    case 6502:
    case 6504:
        return m_virtualMatrix.get();
    default:
        return nullptr;
    }
}

std::unique_ptr<Lzk::PresetBinaryFileMapperInterface>
DCRUniversal::buildBinaryMapperForPresetTypeId(PresetTypeId presetTypeId) const
{
    const char *family = nullptr;
    switch (Lzk::toInt(presetTypeId)) {
    case 250:
    case 251:
    case 360:
        family = "JX";
        break;
    case 252:
        family = "RDMX";
        break;
    case 4000:
        family = "speaker crossover";
        break;
    case 4001:
        family = "DSP amp global";
        break;
    case 4002:
        family = "power amplifier";
        break;
    case 6401:
    case 6500:
        family = "ZPR";
        break;
    case 6501:
        family = "ZPR user preset";
        break;
    default:
        return {};
    }
    // The image mappers of the device families come with their own code; until a family's
    // mapper is built here, asking for it is an error rather than an empty answer, which
    // callers read as "no device image".
    throw Lzk::Exception(
        QStringLiteral("No device image mapper for preset type %1 (%2) in this build.")
            .arg(Lzk::toInt(presetTypeId))
            .arg(QLatin1String(family)));
}

const Lzk::AbstractPresetPreprocessor *
DCRUniversal::presetPreprocessor(Lzk::DeviceTypeId deviceTypeId) const
{
    const int developerType
        = Lzk::toInt(DeviceConfigHelper::developerPresetIdByDeviceId(deviceTypeId));
    if (developerType == 251 || developerType == 252)
        return m_jxPreprocessor.get();
    return m_trivialPreprocessor.get();
}

const Lzk::ModelConfigRepo *DCRUniversal::modelConfigRepo() const
{
    return m_modelConfig.get();
}

} // namespace Lzl
