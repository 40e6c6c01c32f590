#include "cusconrecords.h"

#include "cusconeqvalue.h"

namespace Lzk {

namespace {

// 21 bands of 12 bytes are the most the length byte holds.
constexpr int maxBandsInEntry = 255 / tBiquad::byteSize;

} // namespace

tCusConCtlValueHeader tCusConCtlValueHeader::defaultFromCusConValue(const CusConValue &value)
{
    tCusConCtlValueHeader header;
    header.ctlType = quint8(value.type);
    switch (value.type) {
    case CusConCtlType::Gain:
        header.length = 3;
        break;
    case CusConCtlType::Delay:
        header.length = 4;
        break;
    case CusConCtlType::Mute:
        header.length = 1;
        break;
    case CusConCtlType::EqParametric: {
        const int nBands = value.value.value<CusConEqValue>().nBands();
        if (nBands > maxBandsInEntry)
            throw IllegalCusConValue(
                QStringLiteral("EQ value of %1 bands exceeds %2").arg(nBands).arg(maxBandsInEntry));
        header.length = quint8(nBands * tBiquad::byteSize);
        break;
    }
    default:
        break;
    }
    return header;
}

CusConValue zeroCusConValue(CusConCtlType type, const CusConEqValue &eq)
{
    CusConValue zero;
    zero.type = type;
    switch (type) {
    case CusConCtlType::Gain:
        zero.value = QVariant::fromValue(CusConGainValue{});
        break;
    case CusConCtlType::Delay:
        zero.value = QVariant(0.0);
        break;
    case CusConCtlType::Mute:
        zero.value = QVariant::fromValue(CusConMuteValue::NoState);
        break;
    case CusConCtlType::EqParametric:
        zero.value = QVariant::fromValue(eq);
        break;
    default:
        break;
    }
    return zero;
}

QSet<int> findConflicts(const CusConValues &a, const CusConValues &b)
{
    QSet<int> conflicts;
    if (a.isBypass != b.isBypass)
        conflicts.insert(-1);
    if (a.ctlValues.size() != b.ctlValues.size()) {
        conflicts.insert(-2);
        return conflicts;
    }
    for (int i = 0; i < b.ctlValues.size(); ++i) {
        const CusConValue &x = a.ctlValues.at(i);
        const CusConValue &y = b.ctlValues.at(i);
        if (y.type != CusConCtlType::Gain && y.type != CusConCtlType::Delay
            && y.type != CusConCtlType::EqParametric)
            continue;
        if (x.type != y.type || x.value != y.value || x.isBypass != y.isBypass)
            conflicts.insert(i);
    }
    return conflicts;
}

} // namespace Lzk
