#pragma once

#include <QByteArrayView>
#include <QString>

namespace Lzk {

// Name field of a model-information record (bytes 2 to 25, Latin-1, zero-padded). A record
// cut short yields what it holds of the field.
QString modelNameFromRecord(QByteArrayView record);

} // namespace Lzk
