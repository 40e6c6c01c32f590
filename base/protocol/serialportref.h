#pragma once

#include <QString>

#include <optional>

class QSerialPortInfo;

namespace Lzk {

// A serial port by its system location. Qt's port description only knows ports that the
// system enumerates, never a pseudo-terminal, so ports are held in this form instead.
class SerialPortRef
{
public:
    SerialPortRef() = default;
    explicit SerialPortRef(const QSerialPortInfo &info);
    // A port known only by its device path, such as a pseudo-terminal.
    static SerialPortRef fromPath(const QString &systemLocation);
    // The same with the USB identifiers of the device behind it, as a port lister reports.
    static SerialPortRef
    fromPath(const QString &systemLocation, quint16 vendorId, quint16 productId);

    bool isNull() const { return m_systemLocation.isEmpty(); }
    QString portName() const { return m_portName; }
    QString systemLocation() const { return m_systemLocation; }
    std::optional<quint16> vendorId() const { return m_vendorId; }
    std::optional<quint16> productId() const { return m_productId; }

    // Ports are told apart by system location alone, compared case-sensitively.
    friend bool operator==(const SerialPortRef &a, const SerialPortRef &b)
    {
        return a.m_systemLocation == b.m_systemLocation;
    }

private:
    QString m_portName;
    QString m_systemLocation;
    std::optional<quint16> m_vendorId;
    std::optional<quint16> m_productId;
};

size_t qHash(const SerialPortRef &port, size_t seed = 0);

// The same rule for Qt's port descriptions: system locations, case-sensitively, nothing else.
bool operator==(const QSerialPortInfo &a, const QSerialPortInfo &b);

} // namespace Lzk
