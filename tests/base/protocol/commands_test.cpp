#include <base/protocol/basicheader.h>
#include <base/protocol/connectioninfo.h>
#include <base/protocol/devicecommand.h>
#include <base/protocol/deviceerror.h>
#include <base/protocol/serialportref.h>
#include <base/protocol/tdevparheader.h>
#include <base/protocol/v1commandheader.h>

#include <gtest/gtest.h>

#include <QSerialPortInfo>
#include <QSet>

namespace {

using namespace Lzk;

const ConnectionInfo deviceA(QHostAddress(QStringLiteral("127.0.0.2")));
const ConnectionInfo deviceB(QHostAddress(QStringLiteral("127.0.0.3")));

AbstractHeaderPtr v2Header(quint16 seqNo, quint8 component, int msgType)
{
    auto header = std::make_shared<BasicHeader>();
    header->setSeqNo(seqNo);
    header->setComponentId(component);
    header->setMsgType(BasicHeader::MsgType(msgType));
    return header;
}

TEST(DeviceError, textOfEveryCode)
{
    const struct
    {
        quint16 code;
        const char *text;
    } cases[] = {
        {1, "BAD_REQUEST"},
        {2, "UNKNOWN_RESOURCE"},
        {3, "BUSY"},
        {4, "OUT_OF_RESOURCE"},
        {5, "INTERNAL"},
        {6, "INCONSISTENT_BOOTLOADER"},
        {7, "SYNC_LOST"},
        {0xFFFF, "(no error code)"},
        {0, "UNKNOWN (0)"},
        {42, "UNKNOWN (42)"},
        {8, "UNKNOWN (8)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const DeviceError error(DeviceError::ErrCode(c.code));
        EXPECT_EQ(error.toString(), QLatin1String(c.text));
        EXPECT_EQ(error.extraFlags, 0);
    }
}

TEST(DeviceError, readsThePayloadRecordOrNothing)
{
    const DeviceError busy(QByteArray::fromHex("03000100ffff"));
    EXPECT_EQ(busy.code, DeviceError::ErrCode::BUSY);
    EXPECT_EQ(busy.toString(), QStringLiteral("BUSY"));
    EXPECT_TRUE(busy.checkExtraFlag(0));
    EXPECT_FALSE(busy.checkExtraFlag(1));
    EXPECT_FALSE(busy.checkExtraFlag(8));
    EXPECT_FALSE(busy.checkExtraFlag(-1));

    const DeviceError shortPayload(QByteArray::fromHex("030001"));
    EXPECT_EQ(shortPayload.code, DeviceError::ErrCode::NO_ERROR_CODE);
    EXPECT_EQ(shortPayload.toString(), QStringLiteral("(no error code)"));
    EXPECT_EQ(shortPayload.extraFlags, 0);

    // Code little-endian at 0, flags at 2, reserved byte 0.
    DeviceError written(DeviceError::ErrCode(0x0102));
    written.extraFlags = 0x80;
    EXPECT_EQ(written.toBytes(), QByteArray::fromHex("02018000"));
    EXPECT_EQ(DeviceError(written.toBytes()), written);
}

TEST(ConnectionInfo, networkAndSerialConnectionsNeverMeet)
{
    const ConnectionInfo serial(SerialPortRef::fromPath(QStringLiteral("/dev/pts/7")));
    const ConnectionInfo nullAddress{QHostAddress()};

    EXPECT_TRUE(serial.isSerial());
    EXPECT_FALSE(deviceA.isSerial());
    EXPECT_FALSE(serial == deviceA);
    EXPECT_FALSE(serial == nullAddress);
    EXPECT_TRUE(deviceA == ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.2"))));
    EXPECT_FALSE(deviceA == deviceB);

    // A serial connection prints its port name, not the device path.
    EXPECT_EQ(serial.toString(), QStringLiteral("pts/7"));
    EXPECT_EQ(deviceA.toString(), QStringLiteral("127.0.0.2"));
}

TEST(ConnectionInfo, serialPortsCompareBySystemLocationOnly)
{
    const ConnectionInfo pty(SerialPortRef::fromPath(QStringLiteral("/dev/pts/3")));
    const ConnectionInfo samePty(SerialPortRef::fromPath(QStringLiteral("/dev/pts/3")));
    const ConnectionInfo otherPty(SerialPortRef::fromPath(QStringLiteral("/dev/pts/4")));
    EXPECT_TRUE(pty == samePty);
    EXPECT_FALSE(pty == otherPty);
    // Case matters, as in the device path itself.
    EXPECT_FALSE(SerialPortRef::fromPath(QStringLiteral("/dev/ttyusb0"))
                 == SerialPortRef::fromPath(QStringLiteral("/dev/ttyUSB0")));
    const QSet<SerialPortRef> ports{pty.serialPort, samePty.serialPort, otherPty.serialPort};
    EXPECT_EQ(ports.size(), 2);

    // Qt describes only the ports the system lists; an unlisted one is a null description,
    // which makes no serial connection.
    EXPECT_FALSE(ConnectionInfo(QSerialPortInfo(QStringLiteral("ttyNotThere"))).isSerial());
    EXPECT_TRUE(Lzk::operator==(QSerialPortInfo(), QSerialPortInfo()));
    const QList<QSerialPortInfo> listed = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : listed) {
        SCOPED_TRACE(info.systemLocation().toStdString());
        EXPECT_TRUE(Lzk::operator==(info, QSerialPortInfo(info.portName())));
        EXPECT_FALSE(Lzk::operator==(info, QSerialPortInfo()));
        const ConnectionInfo connection(info);
        EXPECT_EQ(connection.toString(), info.portName());
        EXPECT_TRUE(connection == ConnectionInfo(SerialPortRef::fromPath(info.systemLocation())));
    }
}

TEST(DeviceCommand, equalityLooksAtConnectionSequenceComponentAndBlockData)
{
    const DeviceCommand base(deviceA, v2Header(7, 1, 2), "block");
    DeviceCommand otherType(deviceA, v2Header(7, 1, 9), "block");
    otherType.timeout_ms = 9000;
    otherType.localAddress = QHostAddress(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(base == otherType);

    EXPECT_FALSE(base == DeviceCommand(deviceB, v2Header(7, 1, 2), "block"));
    EXPECT_FALSE(base == DeviceCommand(deviceA, v2Header(8, 1, 2), "block"));
    EXPECT_FALSE(base == DeviceCommand(deviceA, v2Header(7, 2, 2), "block"));
    EXPECT_FALSE(base == DeviceCommand(deviceA, v2Header(7, 1, 2), "other"));

    const DeviceCommand bare(deviceA, nullptr, "block");
    EXPECT_FALSE(bare == base);
    EXPECT_TRUE(bare == DeviceCommand(deviceA, nullptr, "block"));
    EXPECT_FALSE(bare == DeviceCommand(deviceA, nullptr, "other"));
}

TEST(DeviceCommand, actionNumberReachesEveryCopyOfAVersion2Command)
{
    DeviceCommand cmd(deviceA, v2Header(1, 0, 2));
    const DeviceCommand copy = cmd;
    cmd.setActionNo(0x1AB);
    const auto *header = static_cast<const BasicHeader *>(copy.header.get());
    EXPECT_TRUE(header->isFlagSet(BasicHeader::StatusBit::ANS));
    EXPECT_EQ(header->actionNo(), 0xAB);

    DeviceCommand v1(deviceA,
                     std::make_shared<V1CommandHeader>(tDevParHeader::createEraseFlashHeader(), 0));
    const QByteArray before = v1.header->data();
    v1.setActionNo(5);
    EXPECT_EQ(v1.header->data(), before);

    DeviceCommand bare(deviceA, nullptr);
    bare.setActionNo(5); // nothing to set, nothing to break
    EXPECT_FALSE(bare.header);
}

TEST(DeviceCommand, printsConnectionAndHeader)
{
    EXPECT_EQ(
        DeviceCommand(deviceA, v2Header(0x1f, 3, 2)).toString(),
        QStringLiteral("DeviceCommand(127.0.0.2, BH(type=0x2 (), seq=0x1f, uid=0x0, cpnt=3))"));
    EXPECT_EQ(DeviceCommand(deviceA, nullptr).toString(),
              QStringLiteral("DeviceCommand(127.0.0.2, )"));
}

} // namespace
