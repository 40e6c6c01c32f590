#pragma once

#include "binarytestpreset.h"

#include <base/binary/abstractaddressschemer.h>
#include <base/binary/abstractbinarymapperfactory.h>
#include <base/binary/abstractpresetbinaryfilemapper.h>
#include <base/binary/binarymapperbase.h>
#include <base/binary/extendedbinaryfile.h>
#include <base/binary/itemfields.h>
#include <base/binary/namefromfixedbuffer.h>
#include <base/presettree/tiaddr.h>

// A minimal device family over the small preset type, enough to drive the shared mapper
// steps: a device record with the positions of a 24-byte name and an array of 16-bit gains.
struct tTestDevice
{
    static constexpr qsizetype byteSize = 12;
    // Byte offsets, for tests that plant hostile values.
    static constexpr int offName = 0;
    static constexpr int offOutputs = 4;

    quint32 namePosition = 0;
    quint32 outputsPosition = 0;
    quint8 nOutputs = 0;
    std::array<quint8, 3> reserved{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.namePosition, r.outputsPosition, r.nOutputs, r.reserved);
    }
};

// Header byte offsets, written out here so that tests pin the layout independently of tFile.
namespace HeaderOffset {
inline constexpr int baseAddress = 0;
inline constexpr int groupBlock = 20;
inline constexpr int deviceBlock = 24;
inline constexpr int presetTypeId = 28;
inline constexpr int partialCrc = 44;
} // namespace HeaderOffset

inline constexpr Lzk::PresetTypeId testPresetTypeId{7001};
inline constexpr int testNameSize = 24;

class TestSchemer final : public Lzk::AbstractAddressSchemer
{
public:
    TestSchemer(const Lzk::PresetDescription &description, bool crcOverAll)
        : m_maxOutputs(quint8(description.nMaxChildren("device", "output")))
        , m_crcOverAll(crcOverAll)
    {
        m_size = posOutputs() + 2 * m_maxOutputs;
    }

    quint8 nInputs() const override { return 0; }
    quint8 nOutputs() const override { return m_maxOutputs; }
    quint8 nHardwareoutputs() const override { return 2; }
    quint8 nUnits() const override { return 1; }
    quint8 nBiquadsInput() const override { return 3; }
    quint8 nBiquadsOutput() const override { return 5; }
    quint8 nLimiterInput() const override { return 6; }
    quint8 nLimiterOutput() const override { return 7; }
    quint32 posDeviceBlock() const override { return headerSize; }
    quint32 posNameBlock() const override { return posDeviceBlock() + tTestDevice::byteSize; }
    quint32 partialCrcLength() const override { return m_crcOverAll ? m_size : 0; }
    quint32 posOutputs() const { return posNameBlock() + testNameSize; }

private:
    quint8 m_maxOutputs;
    bool m_crcOverAll;
};

class TestDeviceBlock final : public Lzk::StructWrapperBase<tTestDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    void init(const TestSchemer &schemer)
    {
        update([&](tTestDevice &r) {
            r.namePosition = schemer.posNameBlock();
            r.outputsPosition = schemer.posOutputs();
        });
    }
    void setName(const QString &name)
    {
        const QByteArray latin1 = name.toLatin1().left(testNameSize - 1);
        char *text = arrayPointer<char>(value().namePosition, testNameSize);
        std::fill_n(text, testNameSize, '\0');
        std::copy(latin1.cbegin(), latin1.cend(), text);
    }
    QString name() const
    {
        const char *text = arrayPointer<char>(value().namePosition, testNameSize);
        return QString::fromLatin1(Lzk::nameFromFixedBuffer(text, testNameSize, true));
    }
    quint8 nOutputs() const { return value().nOutputs; }
    void setNOutputs(quint8 n)
    {
        update([&](tTestDevice &r) { r.nOutputs = n; });
    }
    quint16 gain(int i) const
    {
        return Lzk::loadLe<quint16>(pointer<quint16>(value().outputsPosition, i));
    }
    void setGain(int i, quint16 raw)
    {
        Lzk::storeLe(pointer<quint16>(value().outputsPosition, i), raw);
    }
};

using TestFile = Lzk::ExtendedBinaryFile<TestSchemer, TestDeviceBlock>;

class TestMapper final : public Lzk::AbstractPresetBinaryFileMapper<TestFile>,
                         public Lzk::BinaryMapperBase
{
public:
    TestMapper(const Lzk::PresetDescription *description, bool crcOverAll)
        : BinaryMapperBase(description)
        , m_crcOverAll(crcOverAll)
    {}

    TestSchemer schemerForPreset(const Lzk::DPreset &) const override
    {
        return TestSchemer(*presetDescription(), m_crcOverAll);
    }
    std::unique_ptr<Lzk::DPreset> createDevicePreset() const override
    {
        return std::make_unique<Lzk::DPreset>(presetDescription());
    }
    void mapFileToPreset(Lzk::DPreset &preset, const TestFile &file) const override
    {
        const TestDeviceBlock device = file.deviceBlock();
        preset.setPresetTypeId(file.fileBlock().presetTypeId());
        preset.setNChildren(Lzk::TIAddr{"device"}, "output", device.nOutputs());
        preset.deviceItem()->setChildData(u"name", device.name());
        for (int i = 0; i < device.nOutputs(); ++i)
            Lzk::Bin::importField(
                *preset.deviceItem()->child(u"output", i), u"gain", device.gain(i));
    }
    void mapPresetToFile(const Lzk::DPreset &preset, TestFile &file) const override
    {
        Lzk::FileBlock header = file.fileBlock();
        header.setPresetTypeId(preset.presetTypeId());
        header.setFileVersion(3);
        TestDeviceBlock device = file.deviceBlock();
        device.setName(preset.deviceItem()->childData(u"name", 0).toString());
        const QList<Lzk::TreeItem *> outputs = preset.deviceItem()->childrenByXmlTag(u"output");
        device.setNOutputs(quint8(outputs.size()));
        for (int i = 0; i < outputs.size(); ++i)
            device.setGain(i, Lzk::Bin::exportField<quint16>(*outputs.at(i), u"gain"));
        header.setFileValid();
    }

private:
    bool m_crcOverAll;
};

class TestMapperFactory final : public Lzk::AbstractBinaryMapperFactory
{
public:
    explicit TestMapperFactory(bool crcOverAll = true)
        : m_description(makeSmallDescription())
        , m_crcOverAll(crcOverAll)
    {}

    std::unique_ptr<Lzk::PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(Lzk::PresetTypeId id) const override
    {
        if (id != testPresetTypeId)
            return {};
        return std::make_unique<TestMapper>(m_description.get(), m_crcOverAll);
    }

    const Lzk::PresetDescription *description() const { return m_description.get(); }

    // Outputs with gains in dB, named "Main".
    std::unique_ptr<Lzk::DPreset> makePreset(const QList<double> &gainsDb) const
    {
        auto preset = std::make_unique<Lzk::DPreset>(m_description.get());
        preset->setPresetTypeId(testPresetTypeId);
        preset->setNChildren(Lzk::TIAddr{"device"}, "output", int(gainsDb.size()));
        preset->deviceItem()->setChildData(u"name", QStringLiteral("Main"));
        for (int i = 0; i < gainsDb.size(); ++i)
            preset->deviceItem()->child(u"output", i)->setChildData(u"gain", gainsDb.at(i));
        return preset;
    }

private:
    std::unique_ptr<Lzk::PresetDescription> m_description;
    bool m_crcOverAll;
};
