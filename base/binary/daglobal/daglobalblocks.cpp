#include "daglobalblocks.h"

#include "daglobaladdressschemer.h"

#include <base/binary/itemfields.h>
#include <base/binary/textfields.h>

namespace DAGlobalBin {

using Lzk::Bin::withFlag;

namespace {

constexpr int nameSize = int(AddressSchemer::nameSize);

} // namespace

void InputBlock::init(const AddressSchemer &schemer, quint8 input)
{
    update([&](tInput &r) {
        r.speakerPresetRefPos = schemer.posInputSpeakerPresetRefBlock(input);
        r.biquadPos = schemer.posInputBiquadBlock(input);
        r.namePos = schemer.posInputName(input);
    });
}

QString InputBlock::name() const
{
    return Lzk::Bin::readTextAt(*this, value().namePos, nameSize);
}

void InputBlock::setName(const QString &name)
{
    Lzk::Bin::writeTextAt(*this, value().namePos, nameSize, name, u"name");
}

char *InputBlock::rawSpeakerPresetRef() const
{
    return pointer<Lzk::tSpeakerPresetRef>(value().speakerPresetRefPos, 0);
}

void InputBlock::setStatus(quint16 flag, bool on)
{
    update([&](tInput &r) { r.status = withFlag(r.status, flag, on); });
}

void OutputBlock::setMute(bool on)
{
    update([&](tOutput &r) { r.status = withFlag(r.status, tOutput::MuteFlag, on); });
}

void DeviceBlock::init(const AddressSchemer &schemer)
{
    setField(&tDevice::inputPos, schemer.posInputBlock());
    for (int i = 0; i < schemer.nInputs(); ++i)
        input(i).init(schemer, quint8(i));
    setField(&tDevice::outputPos, schemer.posOutputBlock());
    update([&](tDevice &r) {
        r.ampPos = schemer.posAmpBlock();
        r.namePos = schemer.posNameBlock();
        r.nAmps = schemer.nAmps();
    });
}

QString DeviceBlock::name() const
{
    return Lzk::Bin::readTextAt(*this, value().namePos, nameSize);
}

void DeviceBlock::setName(const QString &name)
{
    Lzk::Bin::writeTextAt(*this, value().namePos, nameSize, name, u"name");
}

void DeviceBlock::setStatus(quint16 flag, bool on)
{
    update([&](tDevice &r) { r.status = withFlag(r.status, flag, on); });
}

} // namespace DAGlobalBin
