#pragma once

#include <base/device/devicedata.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <memory>
#include <tests/support/logcapture.h>
#include <tests/support/qstringprinter.h>
#include <tests/support/tempfiles.h>

// A firmware folder in a temporary directory, with the index's debug lines switched on so
// that tests can see what was indexed and what was skipped.
class IndexFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(QDir(m_tmp.path()).mkdir(QStringLiteral("fw")));
        QLoggingCategory::setFilterRules(
            QStringLiteral("zk.base.firmware.debug=true\nzk.domain.firmware.debug=true"));
    }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }

    QString fwDir() const { return m_tmp.filePath(QStringLiteral("fw")); }
    QString fwPath(const QString &name) const { return fwDir() + QLatin1Char('/') + name; }

    // A fresh folder that holds one empty file of the given name.
    static std::unique_ptr<QTemporaryDir> folderWithFile(const QString &name)
    {
        auto dir = std::make_unique<QTemporaryDir>();
        ZkTest::writeFile(dir->filePath(name));
        return dir;
    }
    void addFirmwareFile(const QString &name, const QByteArray &content = {}) const
    {
        ZkTest::writeFile(fwPath(name), content);
    }

    static QStringList messagesOf(const ZkTest::LogCapture &capture, QtMsgType type)
    {
        QStringList texts;
        for (const ZkTest::LogCapture::Message &m : capture.messages()) {
            // The base index and the domain's index log under their own layer's category.
            if (m.type == type
                && (m.category == QLatin1String("zk.base.firmware")
                    || m.category == QLatin1String("zk.domain.firmware")))
                texts.append(m.text);
        }
        return texts;
    }

    QTemporaryDir m_tmp;
};

inline Lzk::DeviceData makeDevice(int vendor, int type, int firmwareVariant)
{
    Lzk::tDeviceData record;
    record.vendorId = quint8(vendor);
    record.deviceTypeId = quint16(type);
    record.firmwareVariant = quint8(firmwareVariant);
    return Lzk::DeviceData(record);
}
