#include "binaryfileimportexport.h"

#include "binaryconverter.h"
#include "binaryerrors.h"

#include <base/presettree/dpreset.h>

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace Lzk {

namespace {

void writeAtomically(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TreeExportFailure(
            QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    if (file.write(content) != content.size() || !file.commit())
        throw TreeExportFailure(
            QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}

} // namespace

BinaryFileImportExport::BinaryFileImportExport(const AbstractBinaryMapperFactory *repo)
    : m_converter(std::make_unique<BinaryConverter>(repo))
{}

BinaryFileImportExport::~BinaryFileImportExport() = default;

std::unique_ptr<DPreset> BinaryFileImportExport::importFromFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TreeImportFailure(
            QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    const QByteArray image = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TreeImportFailure(
            QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    return m_converter->buildPresetFromBinary(image);
}

void BinaryFileImportExport::exportToFile(const DPreset &preset, const QString &path) const
{
    writeAtomically(path, m_converter->convertPresetToBinary(preset));
}

void BinaryFileImportExport::exportToCFile(const DPreset &preset,
                                           const QString &path,
                                           bool swapBytes) const
{
    writeAtomically(path, cArrayText(m_converter->convertPresetToBinary(preset), swapBytes));
}

QByteArray BinaryFileImportExport::cArrayText(const QByteArray &image, bool swapBytes)
{
    const qsizetype nWords = (image.size() + 3) / 4;
    QByteArray text("unsigned int array[] = {\n");
    text.reserve(text.size() + nWords * 14 + 96);
    for (qsizetype k = 0; k < nWords; ++k) {
        QByteArray word = image.mid(4 * k, 4);
        if (swapBytes)
            std::reverse(word.begin(), word.end());
        text += "0x";
        text += word.toHex();
        text += k % 4 == 3 ? " ,\n" : " ,";
    }
    const QByteArray length = QByteArray::number(nWords, 16).rightJustified(8, '0');
    text += "}; \n\n unsigned long array_length = 0x" + length + ";\n\n #define ARRAY_LENGTH 0x"
            + length + "\n\n";
    return text;
}

} // namespace Lzk
