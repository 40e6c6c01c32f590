#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace Lzk {

class AbstractBinaryMapperFactory;
class BinaryConverter;
class DPreset;

// Preset image files (the raw bytes of one image) and the C-array text of an image.
class BinaryFileImportExport
{
public:
    explicit BinaryFileImportExport(const AbstractBinaryMapperFactory *repo);
    ~BinaryFileImportExport();
    BinaryFileImportExport(const BinaryFileImportExport &) = delete;
    BinaryFileImportExport &operator=(const BinaryFileImportExport &) = delete;

    // Throws TreeImportFailure, also when the file cannot be read.
    std::unique_ptr<DPreset> importFromFile(const QString &path) const;
    // Convert first, then replace the file atomically, so a failed conversion or write
    // leaves the old file. Throw TreeExportFailure, also for file errors.
    void exportToFile(const DPreset &preset, const QString &path) const;
    void exportToCFile(const DPreset &preset, const QString &path, bool swapBytes) const;

    // Four little words a line; with swapBytes each full word is printed as its
    // little-endian value.
    static QByteArray cArrayText(const QByteArray &image, bool swapBytes);

private:
    std::unique_ptr<BinaryConverter> m_converter;
};

} // namespace Lzk
