#pragma once

#include <base/device/deviceids.h>
#include <base/dsp/filters/samplingmetadata.h>

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;
class QSqlRecord;

namespace Lzl {

class ProjectSettings;

// Vendors whose definitions carry no model id.
inline const QList<Lzk::VendorId> SpecialVendorIds{Lzk::VendorId{255}, Lzk::VendorId{1}};

// Connection settings every project connection gets; results are ignored. Also sets a 5 s
// busy timeout, so a file briefly held by another process is waited for, not failed at once.
void applyConnectionPragmas(const QSqlDatabase &db, bool fast, bool exclusive);
// Throws Lzk::DbSelectFailed when the count cannot be read.
bool isTableEmpty(QSqlQuery &query, const QString &table);

// "?" without settings or model columns, else the model name, the device type name, with
// the flag the full model id, else "unknown".
QString modelNameOrTypeName(const ProjectSettings *settings, bool fullIdAsFallback);

// Plain XML is passed through; anything else is decrypted with the file password. Null
// when it does not decrypt.
QByteArray decryptXmlIfNeeded(const QByteArray &data);
QByteArray encryptXml(const QByteArray &xml);

quint16 defaultModelIdForVendor(Lzk::VendorId vendor);
Lzk::SamplingMetaData defaultMetaForSamplingRate(double sampleRateHz);

namespace ApoHelper {
// Throws Lzk::DbTransactionFailed with the statement and the error text.
void execOrThrow(QSqlQuery &query);
// Inserts the record's generated fields and returns the new row id.
int insertRecord(const QSqlDatabase &db, const QSqlRecord &record, const QString &table);
} // namespace ApoHelper

} // namespace Lzl
