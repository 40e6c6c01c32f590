#include "keysettings.h"

#include <domain/core/logging.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <memory>

namespace Lzl {

const KeySetting FwEncryptionPw(&KeySettings::firmwareKeyBase64);
const KeySetting FileEncryptionPw(&KeySettings::filePassword);
const KeySetting FwCheckPattern(&KeySettings::firmwareCheckPattern);
const KeySetting DddSignatureSalt(&KeySettings::dddSignatureSalt);
const KeySetting PaddSignatureSalt(&KeySettings::paddSignatureSalt);

namespace {

constexpr int FirmwareKeyBytes = 32;
constexpr int CheckPatternBytes = 32;

std::unique_ptr<const KeySettings> &overrideSettings()
{
    static std::unique_ptr<const KeySettings> settings;
    return settings;
}

void reportInvalid(const QString &iniPath, const char *key)
{
    // Names the key, never its value.
    qCCritical(lcDomainCrypto) << "Key setting missing or malformed:" << key << "in" << iniPath;
}

} // namespace

QString defaultKeySettingsPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zks-keys.ini");
}

KeySettings readKeySettings(const QString &iniPath)
{
    KeySettings result;
    if (!QFileInfo(iniPath).isFile()) {
        qCCritical(lcDomainCrypto) << "Key settings file not found:" << iniPath;
        return result;
    }
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Encryption"));

    const QByteArray keyText = ini.value(QStringLiteral("FirmwareKey")).toString().toLatin1();
    const auto key
        = QByteArray::fromBase64Encoding(keyText, QByteArray::AbortOnBase64DecodingErrors);
    if (key && key.decoded.size() == FirmwareKeyBytes)
        result.firmwareKeyBase64 = keyText;
    else
        reportInvalid(iniPath, "FirmwareKey");

    result.filePassword = ini.value(QStringLiteral("FilePassword")).toString().toUtf8();
    if (result.filePassword.isEmpty())
        reportInvalid(iniPath, "FilePassword");

    static const QRegularExpression hex64(
        QStringLiteral("^[0-9A-Fa-f]{%1}$").arg(2 * CheckPatternBytes));
    const QString pattern = ini.value(QStringLiteral("FirmwareCheckPattern")).toString();
    if (hex64.match(pattern).hasMatch())
        result.firmwareCheckPattern = QByteArray::fromHex(pattern.toLatin1());
    else
        reportInvalid(iniPath, "FirmwareCheckPattern");

    // Salts of the content signatures of definition files: fixed ASCII lengths.
    const auto readSalt = [&](const char *key, qsizetype length) {
        const QByteArray salt = ini.value(QLatin1String(key)).toString().toLatin1();
        if (salt.size() == length)
            return salt;
        reportInvalid(iniPath, key);
        return QByteArray();
    };
    result.dddSignatureSalt = readSalt("DddSignatureSalt", 20);
    result.paddSignatureSalt = readSalt("PaddSignatureSalt", 14);
    return result;
}

void setKeySettingsFile(const QString &iniPath)
{
    overrideSettings() = std::make_unique<const KeySettings>(readKeySettings(iniPath));
}

const KeySettings &keySettings()
{
    if (const auto &settings = overrideSettings())
        return *settings;
    static const KeySettings beside = readKeySettings(defaultKeySettingsPath());
    return beside;
}

} // namespace Lzl
