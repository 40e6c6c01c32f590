#include "cuscondefinition.h"

#include <base/binary/binaryconverter.h>
#include <base/binary/binaryerrors.h>
#include <base/binary/cuscon/cusconrecords.h>
#include <base/binary/v2livecmd.h>
#include <base/core/logging.h>
#include <base/core/recordcodec.h>

#include <QUuid>

#include <algorithm>
#include <map>

namespace Lzk {

namespace {

const QString CusConDeviceLevelTag = QStringLiteral("device");

// Takes one record off the front of `rest`.
template <PackedRecord R> R takeCusConRecord(QByteArray &rest)
{
    if (rest.size() < R::byteSize)
        throw SplitOffParseFailed(int(R::byteSize), int(rest.size()));
    const R record = loadRecord<R>(rest.constData());
    rest.remove(0, R::byteSize);
    return record;
}

QString cusConDeviceText(quint32 id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

} // namespace

IllegalCusConDefinition::IllegalCusConDefinition(const QString &text)
    : Exception(QStringLiteral("IllegalCusConDefinition: %1").arg(text))
{}

CusConDefinition::CusConDefinition(const QString &displayName,
                                   const QColor &colour,
                                   const QByteArray &id)
    : m_id(id.left(id.indexOf('\0') < 0 ? id.size() : id.indexOf('\0')).toStdString())
    , m_displayName(displayName.toLatin1().toStdString())
    , m_displayColour(colour)
{
    if (m_id.empty())
        m_id = QUuid::createUuid()
                   .toRfc4122()
                   .toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals)
                   .toStdString();
}

CusConDefinition::CusConDefinition(const tCusConInfoWithName &info)
    : m_id(textOfField(info.info.id))
    , m_displayName(textOfField(info.name))
    , m_trailerSize(info.info.trailerSize)
    , m_nDevicesInvolved(info.info.nDevicesInvolved)
{}

QString CusConDefinition::technicalName() const
{
    return QStringLiteral("%1 (%2)").arg(displayName(), QString::fromLatin1(m_id));
}

void CusConDefinition::addControl(CusConCtlDefinition control)
{
    std::map<quint32, int> perDevice;
    for (const CusConConnection &connection : control.connections) {
        if (connection.address.size() > maxAddressLevels)
            throw IllegalCusConDefinition(
                QStringLiteral("Connection of control \"%1\" to %2 has %3 levels; at most %4 "
                               "reach a device")
                    .arg(control.qtName(), connection.address.toString())
                    .arg(connection.address.size())
                    .arg(maxAddressLevels));
        // The count travels in one byte.
        if (++perDevice[connection.deviceUniqueId] > 255)
            throw IllegalCusConDefinition(
                QStringLiteral("Control \"%1\" has more than 255 connections to device %2")
                    .arg(control.qtName(), cusConDeviceText(connection.deviceUniqueId)));
    }
    for (const CusConConnection &connection : control.connections)
        m_dataSources.insert(connection.deviceUniqueId);
    m_controls.push_back(std::move(control));
    m_nDevicesInvolved = int(m_dataSources.size());
}

void CusConDefinition::readBackFromDevice(quint32 deviceUniqueId,
                                          const QByteArray &data,
                                          const BinaryConverter &converter)
{
    m_dataSources.insert(deviceUniqueId);
    const bool wasEmpty = m_controls.empty();
    const qsizetype trailer = std::max<qsizetype>(m_trailerSize, displayNameSize);
    QByteArray rest = data;
    int c = -1;
    while (rest.size() - trailer >= tCusConCtlHeader::byteSize) {
        const auto header = takeCusConRecord<tCusConCtlHeader>(rest);
        ++c;
        const std::string name = textOfField(header.name);
        if (c < int(m_controls.size())) {
            CusConCtlDefinition &control = m_controls[size_t(c)];
            if (name != control.name.substr(0, ctlNameSize) || header.type != control.type) {
                // Its connections and EQ would be read as the next header: stop here.
                qCWarning(lcDevice).noquote()
                    << "Custom controller" << technicalName() << "control" << c << "from device"
                    << cusConDeviceText(deviceUniqueId) << "does not match the definition";
                m_consistent = false;
                return;
            }
            mergeHeader(control, header, deviceUniqueId, rest, converter);
        } else if (wasEmpty) {
            CusConCtlDefinition control;
            control.name = name;
            control.type = header.type;
            m_controls.push_back(std::move(control));
            mergeHeader(m_controls.back(), header, deviceUniqueId, rest, converter);
        } else {
            qCWarning(lcDevice).noquote()
                << "Custom controller" << technicalName() << "has" << m_controls.size()
                << "controls; device" << cusConDeviceText(deviceUniqueId) << "reports more";
            m_consistent = false;
            return;
        }
    }
    if (int(m_controls.size()) != c + 1)
        m_consistent = false;
    readTrailer(rest);
}

void CusConDefinition::mergeHeader(CusConCtlDefinition &control,
                                   const tCusConCtlHeader &header,
                                   quint32 deviceUniqueId,
                                   QByteArray &rest,
                                   const BinaryConverter &converter)
{
    const qsizetype trailer = std::max<qsizetype>(m_trailerSize, displayNameSize);
    const int n = header.nConnections;
    if (rest.size() - trailer < qsizetype(tCusConConnectionEntry::byteSize) * n) {
        m_consistent = false;
        throw TreeImportFailure(
            QStringLiteral("Inconsistent CusCon definition: too many local connections claimed"));
    }
    std::erase_if(control.connections,
                  [&](const auto &c) { return c.deviceUniqueId == deviceUniqueId; });
    for (int i = 0; i < n; ++i) {
        const auto entry = takeCusConRecord<tCusConConnectionEntry>(rest);
        QList<TIAddr::Level> levels{{CusConDeviceLevelTag, 0}};
        // Pair 3 stays unread: addresses have at most three levels after "device".
        for (int k = 2; k >= 0; --k) {
            const auto &pair = entry.pairs[size_t(k)];
            const QString tag = V2LiveCmd::tagByLevel(pair.level);
            if (!tag.isEmpty())
                levels.append({tag, pair.index});
        }
        control.connections.push_back({deviceUniqueId, TIAddr(levels)});
    }
    if (header.type == CusConCtlType::EqParametric) {
        control.defaultValueEq = converter.splitOffCusConEqValue(rest, header.nEqBands);
    } else if (header.nEqBands != 0) {
        m_consistent = false;
        throw TreeImportFailure(QStringLiteral("nEqBands == %1 for type %2: not understood")
                                    .arg(header.nEqBands)
                                    .arg(int(header.type)));
    }
}

void CusConDefinition::readTrailer(QByteArray &rest)
{
    if (rest.size() < displayNameSize)
        throw SplitOffParseFailed(displayNameSize, int(rest.size()));
    const std::string name = textOfField(rest.constData(), displayNameSize);
    rest.remove(0, displayNameSize);
    if (name != m_displayName.substr(0, displayNameSize)) {
        m_consistent = false;
        throw TreeImportFailure(
            QStringLiteral("Display name mismatch in CusConDefinition: %1 vs. %2")
                .arg(QString::fromLatin1(name), displayName()));
    }
    if (m_trailerSize < fullTrailerSize)
        return;
    const auto rgb = takeCusConRecord<tCusConColour>(rest);
    const QColor colour = QColor::fromRgb(QRgb(rgb.value));
    if (m_displayColour.isValid() && m_displayColour.rgb() != colour.rgb()) {
        m_consistent = false;
        throw TreeImportFailure(
            QStringLiteral("Display colour mismatch in CusConDefinition: %1 vs. %2")
                .arg(colour.name(), m_displayColour.name()));
    }
    m_displayColour = colour;
}

QByteArray CusConDefinition::dataForDevice(quint32 deviceUniqueId,
                                           const BinaryConverter &converter) const
{
    QByteArray out;
    RecordWriter writer(out);
    for (const CusConCtlDefinition &control : m_controls) {
        std::vector<const CusConConnection *> local;
        for (const CusConConnection &connection : control.connections) {
            if (connection.deviceUniqueId == deviceUniqueId)
                local.push_back(&connection);
        }
        tCusConCtlHeader header;
        header.name = textField<tCusConCtlHeader::nameSize>(control.name);
        header.type = control.type;
        header.nConnections = quint8(local.size());
        header.nEqBands = quint8(control.defaultValueEq.nBands());
        writer(header);
        for (const CusConConnection *connection : local) {
            const QList<TIAddr::Level> &levels = connection->address.levels();
            tCusConConnectionEntry entry;
            // Levels after "device", the last one in pair 0.
            const qsizetype nAfterFirst = std::min<qsizetype>(
                std::max<qsizetype>(levels.size() - 1, 0), tCusConConnectionEntry::nPairs);
            for (qsizetype k = 0; k < nAfterFirst; ++k) {
                const TIAddr::Level &level = levels.at(levels.size() - 1 - k);
                entry.pairs[size_t(k)] = {V2LiveCmd::levelByTag(level.tag), quint8(level.index)};
            }
            writer(entry);
        }
        if (control.type == CusConCtlType::EqParametric)
            writer.bytes(converter.convertCusConEqValueToBinary(control.defaultValueEq));
    }
    writer(textField<displayNameSize>(m_displayName), tCusConColour{m_displayColour.rgb()});
    return out;
}

tCusConInfo CusConDefinition::infoStruct() const
{
    tCusConInfo info;
    info.nDevicesInvolved = quint8(m_nDevicesInvolved & 0xFF);
    info.id = textField<tCusConInfo::idSize>(m_id);
    info.trailerSize = fullTrailerSize;
    return info;
}

void CusConDefinition::removeDevice(quint32 deviceUniqueId)
{
    m_dataSources.erase(deviceUniqueId);
    for (CusConCtlDefinition &control : m_controls) {
        std::erase_if(control.connections,
                      [&](const auto &c) { return c.deviceUniqueId == deviceUniqueId; });
    }
}

bool CusConDefinition::containsAbsControls() const
{
    return std::any_of(m_controls.begin(), m_controls.end(), [](const auto &control) {
        return control.type == CusConCtlType::Mute;
    });
}

CusConValues CusConDefinition::buildZeroValues() const
{
    CusConValues values;
    for (const CusConCtlDefinition &control : m_controls)
        values.ctlValues.append(zeroCusConValue(control.type, control.defaultValueEq));
    return values;
}

bool CusConDefinition::isConsistentWith(const CusConValues &values) const
{
    if (values.ctlValues.size() != qsizetype(m_controls.size()))
        return false;
    for (size_t i = 0; i < m_controls.size(); ++i) {
        const CusConCtlDefinition &control = m_controls[i];
        const CusConValue &value = values.ctlValues.at(qsizetype(i));
        if (value.type != control.type)
            return false;
        if (control.type == CusConCtlType::EqParametric
            && (!value.value.canConvert<CusConEqValue>()
                || value.value.value<CusConEqValue>().nBands() != control.defaultValueEq.nBands()))
            return false;
    }
    return true;
}

} // namespace Lzk
