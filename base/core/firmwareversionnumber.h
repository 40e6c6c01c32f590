#pragma once

#include <QMetaType>
#include <QString>

#include <compare>

namespace Lzk {

// Four-part firmware version (major first). Text that does not parse leaves part 1 at -1,
// which orders before every valid version.
class FirmwareVersionNumber
{
public:
    constexpr FirmwareVersionNumber() = default;
    constexpr FirmwareVersionNumber(int p1, int p2, int p3, int p4)
        : m_parts{p1, p2, p3, p4}
    {}
    explicit FirmwareVersionNumber(const QString &text);

    static FirmwareVersionNumber fromUint32(quint32 packed);
    quint32 toUint32() const;

    QString toString() const;
    // Appends "-DEV" for part 4 >= 128, "-beta" for 100..127.
    QString toDisplayString() const;

    bool isValid() const { return m_parts[0] >= 0; }
    bool isBackwardCompatibleTo(const FirmwareVersionNumber &other) const;

    int part(int i) const { return m_parts[i]; }
    int major() const { return m_parts[0]; }
    int minor() const { return m_parts[1]; }
    int patch() const { return m_parts[2]; }
    int build() const { return m_parts[3]; }

    friend constexpr bool operator==(const FirmwareVersionNumber &,
                                     const FirmwareVersionNumber &) = default;
    friend constexpr std::strong_ordering operator<=>(const FirmwareVersionNumber &a,
                                                      const FirmwareVersionNumber &b)
    {
        for (int i = 0; i < 4; ++i) {
            if (a.m_parts[i] != b.m_parts[i])
                return a.m_parts[i] <=> b.m_parts[i];
        }
        return std::strong_ordering::equal;
    }

private:
    int m_parts[4] = {-1, -1, -1, -1};
};

} // namespace Lzk

Q_DECLARE_METATYPE(Lzk::FirmwareVersionNumber)
