#pragma once

#include <tests/support/exceptionmessage.h>

#include <base/binary/binaryerrors.h>
#include <base/core/littleendian.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <QtGlobal>

#include <exception>
#include <initializer_list>

// Feeds every truncation of a valid image, and `rounds` seeded corruptions of its first
// `structureEnd` bytes (where the positions and counts lie), to `read`. Each must end in a
// result or a TreeImportFailure; anything else escaping is a fault, and the sanitizers watch
// every read.
template <typename Read>
void expectHostileImagesEndCleanly(
    const QByteArray &image, qsizetype structureEnd, int rounds, quint32 seed, Read read)
{
    // Thousands of broken images log thousands of lines; none of them is the subject here.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    int failures = 0;
    const auto check = [&](const QByteArray &bytes, const char *kind, qint64 n) {
        try {
            read(bytes);
        } catch (const Lzk::TreeImportFailure &) {
        } catch (const std::exception &e) {
            ADD_FAILURE() << kind << ' ' << n << ": " << e.what();
            ++failures;
        } catch (...) {
            ADD_FAILURE() << kind << ' ' << n << ": unknown exception";
            ++failures;
        }
    };
    for (qsizetype length = 0; length < image.size() && failures < 5; ++length)
        check(image.left(length), "truncated to", length);

    QRandomGenerator random(seed);
    const auto end = quint32(qMin(structureEnd, image.size()));
    for (int round = 0; round < rounds && failures < 5; ++round) {
        QByteArray bytes = image;
        const int nChanges = 1 + int(random.bounded(6u));
        for (int c = 0; c < nChanges; ++c)
            bytes[random.bounded(end)] = char(random.bounded(256u));
        check(bytes, "corruption round", round);
    }
    qInstallMessageHandler(previous);
}

// One 32-bit position planted into a valid image, and the failure reading it must give.
struct PlantedPosition
{
    qsizetype offset;
    quint32 position;
    const char *message;
};

template <typename Read>
void expectPlantedPositionsRefused(const QByteArray &image,
                                   std::initializer_list<PlantedPosition> cases,
                                   Read read)
{
    for (const PlantedPosition &c : cases) {
        SCOPED_TRACE(c.message);
        QByteArray hostile = image;
        Lzk::storeLe(hostile.data() + c.offset, c.position);
        EXPECT_EQ(ZkTest::messageOf<Lzk::TreeImportFailure>([&] { read(hostile); }),
                  QString::fromLatin1(c.message));
    }
}
