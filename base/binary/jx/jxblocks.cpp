#include "jxblocks.h"

#include "jxaddressschemer.h"

#include <base/binary/binaryerrors.h>
#include <base/binary/textfields.h>
#include <base/core/littleendian.h>

#include <algorithm>

namespace JxBin {

namespace {

template <typename View> QList<float> readFir(const View &view, quint32 position, int size)
{
    const char *area = view.template arrayPointer<float>(position, size);
    QList<float> coefficients(size);
    for (int i = 0; i < size; ++i)
        coefficients[i] = Lzk::loadLe<float>(area + i * qsizetype(sizeof(float)));
    return coefficients;
}

template <typename View>
void writeFir(const View &view, quint32 position, int size, const QList<float> &coefficients)
{
    checkFirFits(coefficients.size(), size);
    if (coefficients.isEmpty())
        return;
    char *area = view.template arrayPointer<float>(position, int(coefficients.size()));
    for (qsizetype i = 0; i < coefficients.size(); ++i)
        Lzk::storeLe<float>(area + i * qsizetype(sizeof(float)), coefficients.at(i));
}

template <typename R> void setFlag(R &record, quint16 flag, bool on)
{
    record.status = on ? quint16(record.status | flag) : quint16(record.status & ~flag);
}

} // namespace

void checkTextFits(const QString &text, int size, const QString &item)
{
    const qsizetype length = text.toLatin1().size();
    if (length >= size)
        throw Lzk::TreeExportFailure(
            QStringLiteral("Text of \"%1\" does not fit into %2 bytes: %3 characters")
                .arg(item)
                .arg(size)
                .arg(length));
}

void checkFirFits(qsizetype nCoefficients, int areaSize)
{
    if (nCoefficients > areaSize)
        throw Lzk::TreeExportFailure(
            QStringLiteral("FIR of %1 coefficients does not fit into an area of %2")
                .arg(nCoefficients)
                .arg(areaSize));
}

void InputBlock::init(const AddressSchemer &schemer, quint8 input)
{
    update([&](tInput &r) {
        r.biquadPos = schemer.posInputBiquadBlock(input);
        r.limiterPos = schemer.posInputLimiterBlock(input);
        r.firPos = schemer.posInputFirBlock(input);
    });
}

void InputBlock::setStatusFlag(quint16 flag, bool on)
{
    update([&](tInput &r) { setFlag(r, flag, on); });
}

QList<float> InputBlock::fir() const
{
    return readFir(*this, value().firPos, AddressSchemer::inputFirCoefficients);
}

void InputBlock::setFir(const QList<float> &coefficients)
{
    writeFir(*this, value().firPos, AddressSchemer::inputFirCoefficients, coefficients);
}

void OutputBlock::init(const AddressSchemer &schemer, quint8 output)
{
    update([&](tOutput &r) {
        r.biquadPos = schemer.posOutputBiquadBlock(output);
        r.bandLimiterPos = schemer.posOutputLimiterBlock(output);
        r.namePos = schemer.posOutputName(output);
        r.firPos = schemer.posOutputFirBlock(output);
    });
    for (quint8 b = 0; b < schemer.nLimiterOutput(); ++b)
        bandLimiter(b).init(schemer.posOutputLimiterBiquadBlock(output, b));
}

void OutputBlock::setStatusFlag(quint16 flag, bool on)
{
    update([&](tOutput &r) { setFlag(r, flag, on); });
}

QString OutputBlock::name() const
{
    return Lzk::Bin::readTextAt(*this, value().namePos, AddressSchemer::nameSize);
}

void OutputBlock::setName(const QString &name)
{
    Lzk::Bin::writeTextAt(*this, value().namePos, AddressSchemer::nameSize, name, u"name");
}

QList<float> OutputBlock::fir() const
{
    return readFir(*this, value().firPos, AddressSchemer::outputFirCoefficients);
}

void OutputBlock::setFir(const QList<float> &coefficients)
{
    writeFir(*this, value().firPos, AddressSchemer::outputFirCoefficients, coefficients);
}

void DeviceBlock::init(const AddressSchemer &schemer)
{
    update([&](tDeviceSetup &r) {
        r.mountAnglePos = schemer.posMountAngles();
        r.namePos = schemer.posNameBlock();
        r.inputPos = schemer.posInputs();
        r.outputPos = schemer.posOutputs();
        r.beamPos = schemer.posBeamArea();
        r.limiterPos = schemer.posDeviceLimiter();
        r.hardwareInputPos = schemer.posHardwareInputs();
        r.nBeams = schemer.nBeams();
        r.nHardwareInputs = schemer.nHardwareInputs();
        r.nBiquadsBandLimiterOutput = schemer.nBiquadsBandLimiter();
    });
    for (quint8 i = 0; i < schemer.nInputs(); ++i)
        input(i).init(schemer, i);
    for (int o = 0; o < schemer.nOutputs(); ++o)
        output(o).init(schemer, quint8(o));
}

quint16 DeviceBlock::mountAngle(int i) const
{
    return Lzk::loadLe<quint16>(pointer<quint16>(value().mountAnglePos, i));
}

void DeviceBlock::setMountAngle(int i, quint16 v)
{
    Lzk::storeLe<quint16>(pointer<quint16>(value().mountAnglePos, i), v);
}

QString DeviceBlock::name() const
{
    return Lzk::Bin::readTextAt(*this, value().namePos, AddressSchemer::nameSize);
}

void DeviceBlock::setName(const QString &name)
{
    Lzk::Bin::writeTextAt(*this, value().namePos, AddressSchemer::nameSize, name, u"name");
}

QString DeviceBlock::beamBlob() const
{
    return Lzk::Bin::readTextAt(*this, value().beamPos, AddressSchemer::beamBlobSize);
}

void DeviceBlock::setBeamBlob(const QString &text)
{
    Lzk::Bin::writeTextAt(*this, value().beamPos, AddressSchemer::beamBlobSize, text, u"beam-blob");
}

} // namespace JxBin
