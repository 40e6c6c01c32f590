#pragma once

#include "cusconctldefinition.h"
#include "cuscondefinitionrecords.h"

#include <base/core/exception.h>

#include <QByteArray>
#include <QColor>
#include <QString>

#include <set>
#include <string>
#include <vector>

namespace Lzk {

class BinaryConverter;

// A controller that cannot be stored on devices as it was built.
class IllegalCusConDefinition : public Exception
{
public:
    explicit IllegalCusConDefinition(const QString &text);
};

// A custom controller as the program holds it. Each device stores the part of it that
// concerns the device; readBackFromDevice merges such parts, dataForDevice produces one.
class CusConDefinition
{
public:
    static constexpr int ctlNameSize = int(tCusConCtlHeader::nameSize);
    static constexpr int displayNameSize = int(tCusConInfoWithName::nameSize);
    static constexpr quint16 fullTrailerSize = 36; // display name and colour
    // "device" and three levels: the wire entry holds no more.
    static constexpr int maxAddressLevels = 4;

    // An empty id is replaced by a new random one.
    CusConDefinition(const QString &displayName, const QColor &colour, const QByteArray &id);
    // As a device lists it: no controls yet, colour unknown.
    explicit CusConDefinition(const tCusConInfoWithName &info);

    // Throws IllegalCusConDefinition for a connection the wire form cannot carry.
    void addControl(CusConCtlDefinition control);
    // Merges one device's definition data. Throws SplitOffParseFailed for data that ends early
    // and TreeImportFailure for data that contradicts the definition; what was merged before
    // stays. A control header that does not match ends the merge, leaving it inconsistent.
    void readBackFromDevice(quint32 deviceUniqueId,
                            const QByteArray &data,
                            const BinaryConverter &converter);
    // May throw what the converter throws for an EQ it cannot write.
    QByteArray dataForDevice(quint32 deviceUniqueId, const BinaryConverter &converter) const;
    tCusConInfo infoStruct() const;

    QByteArray id() const { return QByteArray::fromStdString(m_id); }
    QString displayName() const { return QString::fromLatin1(m_displayName); }
    QString technicalName() const;
    const std::vector<CusConCtlDefinition> &controls() const { return m_controls; }
    const std::set<quint32> &dataSources() const { return m_dataSources; }
    int nDevicesInvolved() const { return m_nDevicesInvolved; }
    QColor displayColour() const { return m_displayColour; }
    quint16 trailerSize() const { return m_trailerSize; }
    bool isConsistent() const { return m_consistent; }

    void removeDevice(quint32 deviceUniqueId);
    bool isCompleteForDevice(quint32 deviceUniqueId) const
    {
        return m_dataSources.count(deviceUniqueId) > 0;
    }
    bool containsAbsControls() const;
    CusConValues buildZeroValues() const;
    bool isConsistentWith(const CusConValues &values) const;

private:
    void mergeHeader(CusConCtlDefinition &control,
                     const tCusConCtlHeader &header,
                     quint32 deviceUniqueId,
                     QByteArray &rest,
                     const BinaryConverter &converter);
    void readTrailer(QByteArray &rest);

    std::string m_id;
    std::vector<CusConCtlDefinition> m_controls;
    std::string m_displayName;
    QColor m_displayColour;
    quint16 m_trailerSize = fullTrailerSize;
    std::set<quint32> m_dataSources;
    int m_nDevicesInvolved = 0;
    bool m_consistent = true;
};

} // namespace Lzk
