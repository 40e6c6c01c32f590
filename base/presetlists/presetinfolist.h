#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <array>

class QDebug;

namespace Lzk {

// One preset of a device's list in the short form: no banks, sizes or compatibility.
struct tPresetInfo
{
    static constexpr qsizetype byteSize = 26;
    static constexpr qsizetype nameSize = 23;
    quint8 idx = 0;
    quint8 flags = 0; // bit 0: user preset
    quint8 baseIdx = 0;
    std::array<quint8, nameSize> name{}; // Latin-1, zero-terminated unless full

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.idx, r.flags, r.baseIdx, r.name);
    }
};

// One preset of a device's list in the long form.
struct tPresetInfo2
{
    static constexpr qsizetype byteSize = 32;
    quint8 flags = 0; // bit 0 user preset, bit 1 compatible, bit 2 incompatible
    quint8 bank = 0;
    quint8 idx = 0;
    quint8 baseBank = 0;
    quint8 baseIdx = 0;
    quint32 dataSize = 0;
    std::array<quint8, tPresetInfo::nameSize> name{};

    template <typename Io, typename Self> static constexpr void describe(Io &io, Self &r)
    {
        io(r.flags, r.bank, r.idx, r.baseBank, r.baseIdx, r.dataSize, r.name);
    }
};

// The presets a device reports: one ordered list of entries per device component. The
// queries read the first component, which stands for the device.
class PresetInfoList
{
public:
    // Address of a preset slot.
    struct Index
    {
        quint8 idx = 0;  // slot within the bank, 0..254
        bool up = false; // user preset
        quint8 bank = 0;

        friend bool operator==(const Index &, const Index &) = default;
        friend size_t qHash(const Index &i, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, i.idx, i.up, i.bank);
        }
    };

    // The live (running) preset slot.
    static constexpr Index ActiveIndex{255, false, 0};

    enum CompatibilityState : qint32 {
        NotReported = 0,
        Compatible = 1,
        Incompatible = 2,
    };

    struct UniversalPresetInfo
    {
        Index idx;
        Index baseIdx;
        QString name;
        CompatibilityState compatState = NotReported;
        qint32 dataSize = -1; // -1 when the record format does not carry it

        static UniversalPresetInfo fromTPresetInfo(const tPresetInfo &record);
        static UniversalPresetInfo fromTPresetInfo2(const tPresetInfo2 &record);

        friend bool operator==(const UniversalPresetInfo &, const UniversalPresetInfo &) = default;
    };

    PresetInfoList() = default;

    // Appends one component; headerValue becomes the smaller of the two values, or the given
    // one while it is negative.
    void addComponentInternal(const QList<UniversalPresetInfo> &entries, int headerValue);
    // With ignoreFlags the user flag and the base slot are dropped: device types whose lists
    // carry no meaningful bytes there. A count of 0 or less appends an empty component.
    void addComponent(const tPresetInfo *records, int count, int headerValue, bool ignoreFlags);
    void addComponent2(const tPresetInfo2 *records, int count, int headerValue);

    // The first component as records. The short form cannot hold a bank: entries in a bank
    // other than 0 are left out there.
    QByteArray toBinary() const;
    QByteArray toBinary2() const;

    // The first component's entries; empty without components.
    const QList<UniversalPresetInfo> &data() const;
    // Rows must exist; callers check the size of data() first.
    Index presetIdx(int row) const { return m_components.first().at(row).idx; }
    QString name(int row) const { return m_components.first().at(row).name; }
    Index presetIdxOnComponent(int row, int component) const
    {
        return m_components.at(component).at(row).idx;
    }
    // Row of the first entry of the first component with that index; -1 when none.
    int position(const Index &index) const;
    int sizeOnComponent(int component) const { return int(m_components.at(component).size()); }

    int componentCount() const { return int(m_components.size()); }
    int headerValue() const { return m_headerValue; }

private:
    QList<QList<UniversalPresetInfo>> m_components;
    int m_headerValue = -1;
};

QDebug operator<<(QDebug debug, const PresetInfoList::Index &index);

} // namespace Lzk
