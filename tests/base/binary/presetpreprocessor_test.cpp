#include "binarytestpreset.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/trivialpresetpreprocessor.h>
#include <base/device/devicedata.h>

#include <gtest/gtest.h>

#include <tests/support/exceptionmessage.h>

using namespace Lzk;

TEST(TrivialPresetPreprocessor, leavesPresetWholeAndReturnsSinglePart)
{
    const auto description = makeSmallDescription();
    const TrivialPresetPreprocessor preprocessor;
    const DPreset preset(description.get());
    EXPECT_TRUE(preprocessor.process(preset, DeviceData()).empty());

    AbstractPresetPreprocessor::Parts parts;
    parts.push_back(std::make_unique<DPreset>(description.get()));
    const DPreset *only = parts.front().get();
    const std::unique_ptr<DPreset> merged = preprocessor.unprocess(std::move(parts), DeviceData());
    EXPECT_EQ(merged.get(), only);
}

TEST(TrivialPresetPreprocessor, refusesAnyOtherNumberOfParts)
{
    const auto description = makeSmallDescription();
    const TrivialPresetPreprocessor preprocessor;
    for (int n : {0, 2, 3}) {
        SCOPED_TRACE(n);
        AbstractPresetPreprocessor::Parts parts;
        for (int i = 0; i < n; ++i)
            parts.push_back(std::make_unique<DPreset>(description.get()));
        EXPECT_THROW_MESSAGE(
            preprocessor.unprocess(std::move(parts), DeviceData()),
            PresetUnprocessingError,
            QStringLiteral("Error unprocessing \"%1\" preset parts: Not Implemented").arg(n));
    }
}

TEST(BinaryErrors, messages)
{
    EXPECT_EQ(
        SplitOffParseFailed(8, 3).message(),
        QStringLiteral("Failed parsing binary data: Tried reading 8 bytes, but only 3 bytes left"));
    EXPECT_EQ(
        PresetIncompatible("Main", "Amp 1", "too many outputs").message(),
        QStringLiteral("Preset \"Main\" is not compatible to Device \"Amp 1\": too many outputs"));
    // Export failures are tree errors, so callers that catch those catch them too.
    const TreeExportFailure exportFailure(QStringLiteral("x"));
    EXPECT_NE(dynamic_cast<const TreeItemError *>(&exportFailure), nullptr);
}
