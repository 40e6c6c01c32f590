#pragma once

#include <QByteArray>
#include <QString>

class QDebug;

namespace Lzl {

// Key material of this build. It lives in an INI file beside the program ("zks-keys.ini",
// group "Encryption"), so a deployment can replace it; it is never logged or written out.
struct KeySettings
{
    QByteArray firmwareKeyBase64;    // Base64 of the 32-byte AES-256 firmware key
    QByteArray filePassword;         // password of every file container
    QByteArray firmwareCheckPattern; // 32 bytes that head every encrypted firmware container
    QByteArray dddSignatureSalt;     // 20 ASCII characters, device-definition signatures
    QByteArray paddSignatureSalt;    // 14 ASCII characters, power-amp library signatures
};

QString defaultKeySettingsPath();
// Values that are missing or malformed stay empty and are reported by key name only.
KeySettings readKeySettings(const QString &iniPath);
// Replaces the key settings for every later use. Call at start-up (or in a test) before
// other threads use keys.
void setKeySettingsFile(const QString &iniPath);
// The settings of setKeySettingsFile, else those beside the program, read on first use.
const KeySettings &keySettings();

// Reads as the byte array of one key setting, so that callers can pass it where a byte
// array goes; streaming it into a log does not compile.
class KeySetting final
{
  public:
    using Member = QByteArray KeySettings::*;
    explicit constexpr KeySetting(Member member)
        : m_member(member)
    {}

    operator QByteArray() const { return keySettings().*m_member; }
    QByteArray value() const { return keySettings().*m_member; }

  private:
    Member m_member;
};

QDebug operator<<(QDebug, const KeySetting &) = delete;

// Base64 text of the firmware key.
extern const KeySetting FwEncryptionPw;
// Password of Lzk::AesCrypt containers.
extern const KeySetting FileEncryptionPw;
// The 32 bytes at offset 16 of every encrypted firmware container.
extern const KeySetting FwCheckPattern;
// Salts of the definition files' content signatures.
extern const KeySetting DddSignatureSalt;
extern const KeySetting PaddSignatureSalt;

} // namespace Lzl
