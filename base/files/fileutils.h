#pragma once

#include <QDir>
#include <QString>

#include <string>

class QFileInfo;

namespace Lzk {

// The application data directory: the override when one is set, otherwise the platform's
// writable application-local data location. Nothing is created.
QDir appDataDir();
// Stores the override unchanged; an empty path restores the platform location. Set once at
// start-up, before other threads exist.
void setAppDataDir(const QString &path);
// Applies the environment variable ZKS_APPDATA_DIR (UTF-8) when it exists.
void setAppDataDirFromEnvironment();
// A sub-directory of the application data directory, created with its parents when missing.
// A directory that cannot be created is fatal.
QDir appDataSubDir(const QString &name);

// Whitespace simplified, and every character that file systems reject replaced by "_".
QString makeSafeFileName(const QString &name);
// A path for a save dialog: the directory of path (or path itself when it is a directory)
// joined with the safe form of "baseName.suffix".
QString makePathSuggestion(const QString &path, const QString &baseName, const QString &suffix);
// The name in normalisation form D, as UTF-8, for interfaces that take byte strings.
std::string stdFilename(const QString &name);

// Asks the desktop to open a mail to recipient; false when it refuses.
bool createMail(const QString &recipient, const QString &subject, const QString &body);
// Not available on this platform: always false.
bool createMailWithAttachment(const QString &recipient,
                              const QString &subject,
                              const QString &body,
                              const QFileInfo &attachment);

} // namespace Lzk
