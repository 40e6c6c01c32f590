#include "binaryerrors.h"

namespace Lzk {

TreeImportFailure::TreeImportFailure(const QString &message)
    : Exception(message)
{}

SplitOffParseFailed::SplitOffParseFailed(int requested, int remaining)
    : Exception(QStringLiteral("Failed parsing binary data: Tried reading %1 bytes, but only %2 "
                               "bytes left")
                    .arg(requested)
                    .arg(remaining))
{}

TreeExportFailure::TreeExportFailure(const QString &message)
    : TreeItemError(message)
{}

PresetIncompatible::PresetIncompatible(const QString &presetName,
                                       const QString &deviceName,
                                       const QString &reason)
    : Exception(QStringLiteral("Preset \"%1\" is not compatible to Device \"%2\": %3")
                    .arg(presetName, deviceName, reason))
{}

PresetUnprocessingError::PresetUnprocessingError(int nParts, const QString &reason)
    : Exception(
        QStringLiteral("Error unprocessing \"%1\" preset parts: %2").arg(nParts).arg(reason))
{}

} // namespace Lzk
