#pragma once

#include <QCoreApplication>
#include <QString>

// ZK_TEST_DATA_DIR is relative to the test program's folder, so the compile command is the
// same in every checkout and the compiler cache serves clones in other folders.
inline QString testDataDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/')
           + QStringLiteral(ZK_TEST_DATA_DIR);
}
