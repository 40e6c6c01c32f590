#include "exception.h"

namespace Lzk {

Exception::Exception(const QString &message)
    : m_message(message.toUtf8())
{}

const char *Exception::what() const noexcept
{
    // constData() of an empty QByteArray is "" as well, never null.
    return m_message.constData();
}

void Exception::raise() const
{
    Exception copy(*this);
    throw copy;
}

Exception *Exception::clone() const
{
    return new Exception(*this);
}

ConfigurationError::ConfigurationError(const QString &subject, const QString &reason)
    : Exception(QStringLiteral("ConfigurationError: Couldn't parse \"%1\": %2").arg(subject, reason))
{}

ConfigFileNotFoundError::ConfigFileNotFoundError(const QString &fileName)
    : ConfigurationError(fileName, QStringLiteral("Failed to open config file"))
{}

PresetDescriptionError::PresetDescriptionError(const QString &place, const QString &reason)
    : Exception(QStringLiteral("PresetDescriptionError in %1: %2").arg(place, reason))
{}

PresetLoadFailed::PresetLoadFailed(const QString &source)
    : Exception(QStringLiteral("Failed to load preset \"%1\".").arg(source))
{}

PresetSaveFailed::PresetSaveFailed(const QString &fileName)
    : Exception(QStringLiteral("Failed to save preset \"%1\".").arg(fileName))
{}

TreeItemAddressError::TreeItemAddressError(const QString &address, const QString &reason)
    : Exception(QStringLiteral("Address \"%1\" invalid: %2").arg(address, reason))
{}

ExtensionReplaceFailed::ExtensionReplaceFailed(const QString &reason)
    : Exception(QStringLiteral("Failed to replace extension: %1.").arg(reason))
{}

IllegalDeviceName::IllegalDeviceName(const QString &name)
    : Exception(QStringLiteral("Illegal device name \"%1\".").arg(name))
{}

} // namespace Lzk
