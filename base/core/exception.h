#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

namespace Lzk {

// Base of every error the libraries throw. It carries only its message; raise() and
// clone() make the base type on purpose, so an error of any class that leaves a
// background computation through a QFuture arrives as a plain Exception.
class Exception : public QException
{
public:
    explicit Exception(const QString &message);

    const char *what() const noexcept override;
    void raise() const override;
    Exception *clone() const override;

    QString message() const { return QString::fromUtf8(m_message); }

private:
    QByteArray m_message;
};

class ConfigurationError : public Exception
{
public:
    ConfigurationError(const QString &subject, const QString &reason);
};

class ConfigFileNotFoundError : public ConfigurationError
{
public:
    explicit ConfigFileNotFoundError(const QString &fileName);
};

class PresetDescriptionError : public Exception
{
public:
    PresetDescriptionError(const QString &place, const QString &reason);
};

class PresetLoadFailed : public Exception
{
public:
    explicit PresetLoadFailed(const QString &source);
};

class PresetSaveFailed : public Exception
{
public:
    explicit PresetSaveFailed(const QString &fileName);
};

class TreeItemAddressError : public Exception
{
public:
    TreeItemAddressError(const QString &address, const QString &reason);
};

class ExtensionReplaceFailed : public Exception
{
public:
    explicit ExtensionReplaceFailed(const QString &reason);
};

class IllegalDeviceName : public Exception
{
public:
    explicit IllegalDeviceName(const QString &name);
};

} // namespace Lzk
