#include <scripting/runner/scriptrunner.h>
#include <sysman/program/scriptjobqueue.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

TEST(ScriptJobQueue, runsJobsOneAfterAnotherAndReportsTheFirstFailure)
{
    Zks::ScriptRunner runner(nullptr);
    Zks::Man::ScriptJobQueue queue(runner);
    QStringList log;
    // One job answers from inside its call, the others later, as real jobs do.
    queue.add([&] {
        log << QStringLiteral("a start");
        emit runner.finished(0);
    });
    queue.add([&] {
        log << QStringLiteral("b start");
        QTimer::singleShot(10, &runner, [&] {
            log << QStringLiteral("b end");
            emit runner.finished(4);
        });
    });
    queue.add([&] {
        log << QStringLiteral("c start");
        QTimer::singleShot(0, &runner, [&] { emit runner.finished(7); });
    });
    QSignalSpy finished(&queue, &Zks::Man::ScriptJobQueue::finished);
    queue.start();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.first().first().toInt(), 4);
    EXPECT_EQ(log, (QStringList{QStringLiteral("a start"), QStringLiteral("b start"),
                                QStringLiteral("b end"), QStringLiteral("c start")}));
}

TEST(ScriptJobQueue, unavailableJobEndsWithTwo)
{
    Zks::ScriptRunner runner(nullptr);
    Zks::Man::ScriptJobQueue queue(runner);
    queue.add([&] { runner.printSuffixes(); });
    QSignalSpy finished(&queue, &Zks::Man::ScriptJobQueue::finished);
    queue.start();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.first().first().toInt(), 2);
}
