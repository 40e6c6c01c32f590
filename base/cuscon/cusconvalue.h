#pragma once

#include <base/core/exception.h>

#include <QList>
#include <QObject>
#include <QVariant>

// Values of custom-controller controls as requests, files and windows pass them around.
namespace Lzk {
Q_NAMESPACE

// Stored as one byte on devices and in files; keep the numbers.
enum class CusConCtlType : quint8 {
    Gain = 0,
    Delay = 1,
    Mute = 2,
    LevelMeter = 3,
    EqParametric = 4,
    NOTSET = 255,
};
Q_ENUM_NS(CusConCtlType)

enum class CusConMuteValue : quint8 {
    NotMuted = 0,
    Muted = 1,
    PartiallyMuted = 2,
    NoState = 3,
};
Q_ENUM_NS(CusConMuteValue)

// The value of one control. By type: a CusConGainValue, a delay in samples at 192 kHz, a
// CusConMuteValue, a CusConEqValue, or nothing (level meter).
struct CusConValue
{
    CusConCtlType type = CusConCtlType::NOTSET;
    QVariant value;
    bool isBypass = false;
};

// The values of one controller, one per control in the order of its definition.
struct CusConValues
{
    bool isBypass = false;
    QList<CusConValue> ctlValues;
};

class IllegalCusConValue : public Exception
{
public:
    explicit IllegalCusConValue(const QString &text);
};

} // namespace Lzk
