#include "daampblocks.h"

#include "daampaddressschemer.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/itemfields.h>
#include <base/binary/namefromfixedbuffer.h>

#include <algorithm>

namespace DAAmpBin {

namespace {

// A text field of `width` bytes at `position`; the whole field must lie in the image.
template <typename View> QString readText(const View &view, quint32 position, int width)
{
    const char *field = view.template arrayPointer<char>(position, width);
    return QString::fromLatin1(Lzk::nameFromFixedBuffer(field, width, true));
}

// Latin-1, zero-filled. A reader demands the terminating zero, so a text must leave room for
// it; one that does not is refused whole rather than cut.
template <typename View>
void writeText(const View &view, quint32 position, int width, const QString &text, const char *what)
{
    const QByteArray latin1 = text.toLatin1();
    if (latin1.size() > width - 1)
        throw Lzk::TreeExportFailure(QStringLiteral("%1 \"%2\" is longer than %3 characters")
                                         .arg(QLatin1StringView(what), text)
                                         .arg(width - 1));
    char *field = view.template arrayPointer<char>(position, width);
    std::fill_n(field, width, '\0');
    std::copy(latin1.cbegin(), latin1.cend(), field);
}

QString channelTagText(const ChannelTag &tag)
{
    return QString::fromLatin1(Lzk::nameFromFixedBuffer(tag.data(), int(tag.size()), false));
}

ChannelTag channelTagField(const QString &text)
{
    const QByteArray latin1 = text.toLatin1();
    if (latin1.size() > qsizetype(ChannelTag().size()))
        throw Lzk::TreeExportFailure(
            QStringLiteral("Channel tag \"%1\" is longer than 4 characters").arg(text));
    ChannelTag tag{};
    std::copy(latin1.cbegin(), latin1.cend(), tag.begin());
    return tag;
}

} // namespace

void PowerlimiterBlock::setStatusBit(quint16 mask, bool on)
{
    update([&](tPowerlimiter &r) { r.status = Lzk::Bin::withFlag(r.status, mask, on); });
}

void PowerSupplyBlock::init(const AddressSchemer &schemer, quint8 supply)
{
    setField(&tPowerSupply::powerlimiterPos, schemer.posPowerSupplyPowerlimiterBlock(supply));
}

char *PowerSupplyBlock::rawPowerlimiter() const
{
    return pointer<tPowerlimiter>(value().powerlimiterPos, 0);
}

PowerlimiterBlock PowerSupplyBlock::powerlimiter() const
{
    return PowerlimiterBlock(rawPowerlimiter(), pointerCorrection());
}

QString InputBlock::channelTag() const
{
    return channelTagText(value().channelTag);
}

void InputBlock::setChannelTag(const QString &tag)
{
    setField(&tInput::channelTag, channelTagField(tag));
}

void InputBlock::setStatusBit(quint16 mask, bool on)
{
    update([&](tInput &r) { r.status = Lzk::Bin::withFlag(r.status, mask, on); });
}

void OutputBlock::init(const AddressSchemer &schemer, int globalOutput)
{
    setField(&tOutput::powerCharacteristicPos,
             schemer.posOutputPowerCharacteristicBlock(globalOutput));
}

QString OutputBlock::channelTag() const
{
    return channelTagText(value().channelTag);
}

void OutputBlock::setChannelTag(const QString &tag)
{
    setField(&tOutput::channelTag, channelTagField(tag));
}

void OutputBlock::setValid(bool on)
{
    update([&](tOutput &r) { r.status = Lzk::Bin::withFlag(r.status, tOutput::ValidFlag, on); });
}

char *OutputBlock::rawPowerCharacteristic(int k) const
{
    return pointer<Lzk::tPowerCharacteristic>(value().powerCharacteristicPos, k);
}

Lzk::tPowerCharacteristic OutputBlock::powerCharacteristic(int k) const
{
    return Lzk::loadRecord<Lzk::tPowerCharacteristic>(rawPowerCharacteristic(k));
}

void OutputBlock::setPowerCharacteristic(int k, const Lzk::tPowerCharacteristic &record)
{
    Lzk::storeRecord(rawPowerCharacteristic(k), record);
}

void OperationModeBlock::init(const AddressSchemer &schemer, quint8 mode)
{
    update([&](tOperationMode &r) {
        r.inputPos = schemer.posInputBlock(mode, 0);
        r.outputPos = schemer.posOutputBlock(mode, 0);
        r.ampModeIdPos = schemer.posOperationModeAmpModeIdBlock(mode);
    });
    for (int i = 0; i < schemer.nOutputs(); ++i)
        output(i).init(schemer, mode * schemer.nOutputs() + i);
}

QString OperationModeBlock::ampModeId() const
{
    return readText(*this, value().ampModeIdPos, AddressSchemer::ampModeIdSize);
}

void OperationModeBlock::setAmpModeId(const QString &id)
{
    writeText(*this, value().ampModeIdPos, AddressSchemer::ampModeIdSize, id, "Amp mode id");
}

char *OperationModeBlock::rawInput(int i) const
{
    return pointer<tInput>(value().inputPos, i);
}

InputBlock OperationModeBlock::input(int i) const
{
    return InputBlock(rawInput(i), pointerCorrection());
}

char *OperationModeBlock::rawOutput(int i) const
{
    return pointer<tOutput>(value().outputPos, i);
}

OutputBlock OperationModeBlock::output(int i) const
{
    return OutputBlock(rawOutput(i), pointerCorrection());
}

void DeviceBlock::init(const AddressSchemer &schemer)
{
    update([&](tDevice &r) {
        r.operationModePos = schemer.posOperationModeBlock();
        r.powerSupplyPos = schemer.posPowerSupplyBlock();
        r.namePos = schemer.posDeviceNameBlock();
        r.ampIdPos = schemer.posDeviceAmpIdBlock();
    });
    for (quint8 m = 0; m < schemer.nUnits(); ++m)
        operationMode(m).init(schemer, m);
    for (quint8 p = 0; p < schemer.nPowerSupplies(); ++p)
        powerSupply(p).init(schemer, p);
}

QString DeviceBlock::name() const
{
    return readText(*this, value().namePos, AddressSchemer::deviceNameSize);
}

void DeviceBlock::setName(const QString &name)
{
    writeText(*this, value().namePos, AddressSchemer::deviceNameSize, name, "Name");
}

QString DeviceBlock::ampId() const
{
    return readText(*this, value().ampIdPos, AddressSchemer::ampIdSize);
}

void DeviceBlock::setAmpId(const QString &id)
{
    writeText(*this, value().ampIdPos, AddressSchemer::ampIdSize, id, "Amp id");
}

char *DeviceBlock::rawOperationMode(int m) const
{
    return pointer<tOperationMode>(value().operationModePos, m);
}

OperationModeBlock DeviceBlock::operationMode(int m) const
{
    return OperationModeBlock(rawOperationMode(m), pointerCorrection());
}

char *DeviceBlock::rawPowerSupply(int p) const
{
    return pointer<tPowerSupply>(value().powerSupplyPos, p);
}

PowerSupplyBlock DeviceBlock::powerSupply(int p) const
{
    return PowerSupplyBlock(rawPowerSupply(p), pointerCorrection());
}

} // namespace DAAmpBin
