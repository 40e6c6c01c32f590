#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

namespace ZkTest {

// Writes the file whole; a failure to write fails the running test.
void writeFile(const QString &path, const QByteArray &content = {});

// Writes a file of that name into the folder and returns its path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content = {});

QByteArray readFile(const QString &path);

} // namespace ZkTest
