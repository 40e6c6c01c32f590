#include <base/protocol/basicheader.h>
#include <base/transport/slipdataexchanger.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <tests/base/transport/rununtil.h>
#include <tests/fakedevice/deviceengine.h>

namespace {

using namespace Lzk;

// A program that ends with the test.
struct Child
{
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

// The fake device as its own program on one end of a socat pair, the exchanger on the other,
// as a developer checks a line by hand.
TEST(SlipDataExchanger, talksToTheFakeProgramThroughASocatPair)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty());
    QTemporaryDir dir;
    const QString deviceEnd = dir.filePath(QStringLiteral("device"));
    const QString programEnd = dir.filePath(QStringLiteral("program"));
    Child socat;
    socat.process.start(QStringLiteral("socat"),
                        {QStringLiteral("pty,raw,echo=0,link=") + deviceEnd,
                         QStringLiteral("pty,raw,echo=0,link=") + programEnd});
    ASSERT_TRUE(ZkTest::runUntil(
        [&] { return QFileInfo::exists(deviceEnd) && QFileInfo::exists(programEnd); }, 10000));

    Child fake;
    const QString fakeProgram = QDir(QCoreApplication::applicationDirPath())
                                    .absoluteFilePath(QStringLiteral(ZK_FAKE_PROGRAM));
    fake.process.start(fakeProgram, {QStringLiteral("--slip"), deviceEnd, QStringLiteral("--uid"), QStringLiteral("0x7A11")});
    ASSERT_TRUE(fake.process.waitForStarted(10000));
    // A slow start (sanitizers, a loaded machine) can outlast the protocol's resends.
    QByteArray fakeOutput;
    ASSERT_TRUE(ZkTest::runUntil(
        [&] {
            fakeOutput += fake.process.readAllStandardOutput();
            return fakeOutput.contains("ready slip");
        },
        20000))
        << fake.process.readAllStandardError().toStdString();

    SlipDataExchanger exchanger;
    QSignalSpy responses(&exchanger, &DeviceCommunicator::receivedResponse);
    QSignalSpy timeouts(&exchanger, &DeviceCommunicator::cmdTimedOut);
    auto header = std::make_shared<BasicHeader>();
    header->setMsgType(BasicHeader::MsgType(2));
    header->setSeqNo(3);
    header->setFlag(BasicHeader::StatusBit::REQ, true);
    exchanger.queueCmd(DeviceCommand(ConnectionInfo(SerialPortRef::fromPath(programEnd)), header));
    ASSERT_TRUE(
        ZkTest::runUntil([&] { return responses.size() + timeouts.size() > 0; }, 20000));
    ASSERT_EQ(responses.size(), 1) << fake.process.readAllStandardError().toStdString();
    const auto reply = responses.at(0).at(1).value<AbstractHeaderPtr>();
    EXPECT_EQ(reply->uniqueId(), 0x7A11u);
    EXPECT_EQ(reply->msgData(), FakeDevice::CannedResponder::deviceDataRecord());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
