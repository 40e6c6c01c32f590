#pragma once

#include <base/binary/presetbinaryfilemapperinterface.h>
#include <base/binary/trivialpresetpreprocessor.h>
#include <base/config/deviceconfigrepo.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/presetdescription.h>
#include <base/presettree/treeitemdescription.h>

#include <QStringList>

// A small preset type whose error reports are written into the preset itself: the item
// "rules" holds "code" or "code:tag" entries separated by ";", each one report whose one
// address ends in tag.
class RuleTextDescription final : public Lzk::PresetDescription
{
public:
    RuleTextDescription()
        : Lzk::PresetDescription(nullptr)
    {
        using Lzk::TreeItemDescription;
        setName(QStringLiteral("Rule text"));
        setRootTag(QStringLiteral("configuration"));
        createTreeItemDescription("Configuration", "configuration", QMetaType::Void);
        createTreeItemDescription("Device", "device", QMetaType::Void);
        createTreeItemDescription("Name", "name", QMetaType::QString)->setMaximum(22);
        createTreeItemDescription("Rules", "rules", QMetaType::QString);
        createTreeItemDescription("Distance", "measurement-mic-distance", QMetaType::Double)
            ->setMaximum(100);
        createTreeItemDescription("Output", "output", QMetaType::Void);
        createTreeItemDescription("Measurement", "measurement-id", QMetaType::Int)
            ->setMaximum(1000);
        connectTreeItemProperties("configuration", "device", 1, 1);
        connectTreeItemProperties("device", "name", 1, 1);
        connectTreeItemProperties("device", "rules", 1, 1);
        connectTreeItemProperties("device", "measurement-mic-distance", 1, 1);
        connectTreeItemProperties("device", "output", 2, 2);
        connectTreeItemProperties("output", "measurement-id", 1, 1);
    }

    QList<Lzk::PresetErrorReport> buildErrorReports(const Lzk::DPreset *preset) const override
    {
        QList<Lzk::PresetErrorReport> reports;
        const QString text = preset->readValue(Lzk::TIAddr{"device", "rules"}).toString();
        for (const QString &entry : text.split(u';', Qt::SkipEmptyParts)) {
            const QStringList parts = entry.split(u':');
            Lzk::PresetErrorReport report;
            report.code = parts.first().toInt();
            if (parts.size() > 1)
                report.addresses.append(Lzk::TIAddr{"device", parts.at(1)});
            reports.append(report);
        }
        return reports;
    }
};

class TestPresetRepo final : public Lzk::DeviceConfigRepo
{
public:
    static constexpr Lzk::PresetTypeId Type{6500};

    const Lzk::PresetDescription *configByPresetTypeId(Lzk::PresetTypeId type) const override
    {
        return type == Type ? &m_description : nullptr;
    }
    std::unique_ptr<Lzk::PresetBinaryFileMapperInterface>
    buildBinaryMapperForPresetTypeId(Lzk::PresetTypeId) const override
    {
        return nullptr;
    }
    const Lzk::AbstractPresetPreprocessor *presetPreprocessor(Lzk::DeviceTypeId) const override
    {
        return &m_preprocessor;
    }

    // A preset with the given rule text, distance and measurement ids on its two outputs.
    std::unique_ptr<Lzk::DPreset>
    makePreset(const QString &rules = {}, double distance = 1.0, int measurement = 0) const
    {
        std::unique_ptr<Lzk::DPreset> preset = createEmptyPresetUP(Type);
        preset->writeValue(Lzk::TIAddr{"device", "name"}, QStringLiteral("Empty"), true);
        preset->writeValue(Lzk::TIAddr{"device", "rules"}, rules, false);
        preset->writeValue(Lzk::TIAddr{"device", "measurement-mic-distance"}, distance, false);
        for (int output = 0; output < 2; ++output)
            preset->writeValue(
                Lzk::TIAddr{"device", "output", output, "measurement-id"}, measurement, false);
        return preset;
    }

private:
    RuleTextDescription m_description;
    Lzk::TrivialPresetPreprocessor m_preprocessor;
};
