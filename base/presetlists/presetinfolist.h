#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

class QDebug;

namespace Lzk {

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

        friend bool operator==(const UniversalPresetInfo &, const UniversalPresetInfo &) = default;
    };

    PresetInfoList() = default;

    // Appends one component; headerValue becomes the smaller of the two values, or the given
    // one while it is negative.
    void addComponentInternal(const QList<UniversalPresetInfo> &entries, int headerValue);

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
