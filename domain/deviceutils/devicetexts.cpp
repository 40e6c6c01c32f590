#include "devicetexts.h"

#include <base/device/devicedata.h>
#include <base/devices/device.h>
#include <base/presettree/dpreset.h>
#include <domain/capabilities/deviceconfighelper.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace Lzl {

namespace {

QString deviceText(const char *text)
{
    return QCoreApplication::translate("Lzk::Device", text);
}

QString libraryText(const char *text)
{
    return QCoreApplication::translate("Lzk::PresetListSyncer", text);
}

struct DiagnosticBit
{
    int bit;
    const char *text;
};

constexpr DiagnosticBit diagnosticBits[] = {
    {0, QT_TRANSLATE_NOOP("Lzk::Device", "Device failed to discover other components.")},
    {2,
     QT_TRANSLATE_NOOP("Lzk::Device",
                       "The current preset on device is not appropriate for its type.")},
    {3, QT_TRANSLATE_NOOP("Lzk::Device", "Device reports an inconsistent flash state.")},
    {4, QT_TRANSLATE_NOOP("Lzk::Device", "Device is currently set to maintenance mode.")},
    {5, QT_TRANSLATE_NOOP("Lzk::Device", "Device is in emergency mode.")},
    {6,
     QT_TRANSLATE_NOOP("Lzk::Device",
                       "Device has a static IP assigned that does not match the current subnet. "
                       "Fix via Network Settings.")},
};

// Bits 1 and 7 have no text of their own.
constexpr quint8 unexplainedBits = 0x82;

} // namespace

QStringList diagnosticMsgs(const Lzk::Device *device)
{
    if (!device)
        return {};
    const Lzk::DeviceData data = device->deviceData();
    const quint8 state = data.diagnosticState();
    QStringList msgs;
    for (const DiagnosticBit &row : diagnosticBits) {
        if ((state >> row.bit) & 1U)
            msgs.append(deviceText(row.text));
    }
    if (!data.consistencyState().namesConsistent)
        msgs.append(deviceText(
            QT_TRANSLATE_NOOP("Lzk::Device", "Device name is inconsistent among components.")));
    if (state & unexplainedBits)
        msgs.append(
            deviceText(QT_TRANSLATE_NOOP("Lzk::Device", "Device reports diagnostic state 0b%1"))
                .arg(state, 8, 2, QLatin1Char('0')));
    return msgs;
}

QStringList diagnosticMsgs(const Lzk::Device *device, std::optional<quint8> presetLibVersion)
{
    QStringList msgs = diagnosticMsgs(device);
    if (!device || !DeviceConfigHelper::hasReadOnlyPresetLib(device->deviceData()))
        return msgs;
    if (!presetLibVersion)
        msgs.append(libraryText(QT_TRANSLATE_NOOP("Lzk::PresetListSyncer",
                                                  "Device does not report preset lib version")));
    else if (*presetLibVersion == 255)
        msgs.append(libraryText(QT_TRANSLATE_NOOP(
            "Lzk::PresetListSyncer", "Preset Library on device is missing or incomplete")));
    return msgs;
}

QString connectionString(const Lzk::Device *device)
{
    if (!device || !device->isOnline())
        return deviceText(QT_TRANSLATE_NOOP("Lzk::Device", "Offline"));
    const Lzk::ConnectionInfo info = device->connectionInfo();
    if (info.serialPort.isNull() && info.ip.isNull())
        return deviceText(QT_TRANSLATE_NOOP("Lzk::Device", "Virtual"));
    return info.toString();
}

QString makeSafePresetName(const QString &name)
{
    // Without the Unicode option only ASCII letters and digits count as word characters.
    static const QRegularExpression unsafe(QStringLiteral("[^\\w\\(\\) ]"));
    QString safe = name.trimmed();
    safe.replace(unsafe, QStringLiteral("_"));
    if (safe.size() > Lzk::DPreset::maximumNameLength())
        safe.truncate(Lzk::DPreset::maximumNameLength());
    else if (safe.isEmpty())
        return QCoreApplication::translate("Lzk::DPreset", "(unnamed)");
    return safe;
}

} // namespace Lzl
