#include "dcruniversal.h"

#include "developerpresetdescription.h"
#include "devicetypenames.h"
#include "userpresetdescription.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/daamp/daamppresetbinaryfilemapper.h>
#include <base/binary/binaryerrors.h>
#include <base/binary/daglobal/daglobalmapper.h>
#include <base/binary/daxover/daxovermapper.h>
#include <base/binary/jx/jxpresetmapper.h>
#include <base/binary/jx/jxpresetpreprocessor.h>
#include <base/binary/presetbinaryfilemapperinterface.h>
#include <base/binary/rdmx/rdmxpresetmapper.h>
#include <base/binary/trivialpresetpreprocessor.h>
#include <base/binary/zpr/zprpresetmapper.h>
#include <base/binary/zpr/zpruserpresetmapper.h>
#include <base/config/modelconfigrepo.h>
#include <base/core/exception.h>
#include <base/device/idtables.h>
#include <base/presettree/presetdescriptionxmlreader.h>
#include <domain/capabilities/deviceconfighelper.h>

#include <QtGlobal>

namespace Lzl {

using Lzk::PresetTypeId;

namespace {

// Holds the place of a family's image mapper that this build does not have yet: every
// conversion ends in the failure that callers of the converter catch.
class UnavailableMapper final : public Lzk::PresetBinaryFileMapperInterface
{
public:
    UnavailableMapper(PresetTypeId presetTypeId, Lzk::ImageFamily family)
        : m_reason(QStringLiteral("No device image mapper for preset type %1 (%2) in this build.")
                       .arg(Lzk::toInt(presetTypeId))
                       .arg(Lzk::imageFamilyName(family)))
    {}

    std::unique_ptr<Lzk::DPreset> presetFromBinary(const QByteArray &) const override
    {
        throw Lzk::TreeImportFailure(m_reason);
    }
    QByteArray binaryFromPreset(const Lzk::DPreset &) const override
    {
        throw Lzk::TreeExportFailure(m_reason);
    }
    QByteArray patchPresetName(const QByteArray &, const QString &) const override
    {
        throw Lzk::TreeImportFailure(m_reason);
    }

private:
    QString m_reason;
};

} // namespace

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
    , m_jxPreprocessor(std::make_unique<JxBin::PresetPreprocessor>(this))
    , m_converter(new Lzk::BinaryConverter(this, this))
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
    const Lzk::PresetTypeRow *row = Lzk::presetTypeRow(presetTypeId);
    if (!row)
        return nullptr;
    switch (row->definition) {
    case Lzk::PresetDefinition::Zpr:
        return m_zpr.get();
    case Lzk::PresetDefinition::Kt2:
        return m_kt2.get();
    case Lzk::PresetDefinition::Wbrn2:
        return m_wbrn2.get();
    case Lzk::PresetDefinition::ZprUser:
        return m_zprUser.get();
    case Lzk::PresetDefinition::VirtualMatrix:
        return m_virtualMatrix.get();
    case Lzk::PresetDefinition::Jx:
        return m_jx.get();
    case Lzk::PresetDefinition::Rdmx:
        return m_rdmx.get();
    case Lzk::PresetDefinition::DaXover:
        return m_daXover.get();
    case Lzk::PresetDefinition::DaGlobal:
        return m_daGlobal.get();
    case Lzk::PresetDefinition::DaAmp:
        return m_daAmp.get();
    }
    return nullptr;
}

std::unique_ptr<Lzk::PresetBinaryFileMapperInterface>
DCRUniversal::buildBinaryMapperForPresetTypeId(PresetTypeId presetTypeId) const
{
    const Lzk::PresetTypeRow *row = Lzk::presetTypeRow(presetTypeId);
    if (!row || row->family == Lzk::ImageFamily::None)
        return {};
    switch (row->family) {
    case Lzk::ImageFamily::DaXover:
        return std::make_unique<DAXoverBin::PresetBinaryFileMapper>(m_daXover.get());
    case Lzk::ImageFamily::DaGlobal:
        return std::make_unique<DAGlobalBin::PresetBinaryFileMapper>(m_daGlobal.get());
    case Lzk::ImageFamily::DaAmp:
        return std::make_unique<DAAmpBin::PresetBinaryFileMapper>(m_daAmp.get());
    case Lzk::ImageFamily::Rdmx:
        return std::make_unique<RdmxBin::PresetBinaryFileMapper>(
            configByPresetTypeId(presetTypeId));
    case Lzk::ImageFamily::Zpr:
        return std::make_unique<ZprBin::PresetBinaryFileMapper>(configByPresetTypeId(presetTypeId));
    case Lzk::ImageFamily::ZprUser:
        return std::make_unique<ZprBin::UserPresetBinaryFileMapper>(
            configByPresetTypeId(presetTypeId));
    case Lzk::ImageFamily::Jx:
        return std::make_unique<JxBin::PresetBinaryFileMapper>(m_jx.get());
    default:
        break;
    }
    // The image mappers of the device families come with their own code; until a family's
    // mapper is built here, its place holder refuses every conversion rather than giving an
    // empty answer, which callers read as "no device image".
    return std::make_unique<UnavailableMapper>(presetTypeId, row->family);
}

const Lzk::AbstractPresetPreprocessor *
DCRUniversal::presetPreprocessor(Lzk::DeviceTypeId deviceTypeId) const
{
    const int developerType
        = Lzk::toInt(DeviceConfigHelper::developerPresetIdByDeviceId(deviceTypeId));
    if (developerType == Lzk::toInt(Lzk::PresetTypes::Jx251)
        || developerType == Lzk::toInt(Lzk::PresetTypes::Rdmx))
        return m_jxPreprocessor.get();
    return m_trivialPreprocessor.get();
}

const Lzk::BinaryConverter *DCRUniversal::binaryConverter() const
{
    return m_converter;
}

const Lzk::ModelConfigRepo *DCRUniversal::modelConfigRepo() const
{
    return m_modelConfig.get();
}

} // namespace Lzl
