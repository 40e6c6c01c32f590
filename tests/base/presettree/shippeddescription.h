#pragma once

#include <base/presettree/presetdescription.h>
#include <base/presettree/presetdescriptionxmlreader.h>

#include <gtest/gtest.h>

#include <QString>

#include <memory>

// A shipped definition (for example "dsp.zkx", the ZPR developer preset) read from the
// built-in resources on top of the shipped base.
inline std::unique_ptr<Lzk::PresetDescription> readShippedDescription(const char *fileName)
{
    Lzk::PresetDescriptionXmlReader reader;
    reader.addBaseFile(QStringLiteral(":/zkx/system_base.zkx"));
    auto description = std::make_unique<Lzk::PresetDescription>(nullptr);
    reader.readDescription(QStringLiteral(":/zkx/") + QString::fromLatin1(fileName),
                           description.get());
    return description;
}

// Tests on presets of the ZPR developer definition; the description is read once per suite.
class ShippedZprPresetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_description = readShippedDescription("dsp.zkx"); }
    static void TearDownTestSuite() { s_description.reset(); }

    static inline std::unique_ptr<Lzk::PresetDescription> s_description;
};
