// The files the window's tests write for the window to open.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// Writes `bytes` as the file `path`; a write that fails fails the test.
inline void WriteTestFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}
