#ifndef KORIMO_FUZZINPUTFILE_H
#define KORIMO_FUZZINPUTFILE_H

// The readers under test take a file name, so each input is written to a file
// first: one temporary directory per process, created on first use and removed
// at exit, and one file in it rewritten for every input.

#include "tests/fuzz/fuzzcheck.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline QString writeFuzzInput(const QString& fileName, const uint8_t* data, size_t size)
{
    static QTemporaryDir directory;
    KORIMO_FUZZ_CHECK(directory.isValid());
    const QString path = directory.filePath(fileName);
    QFile file(path);
    KORIMO_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    KORIMO_FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    return path;
}

#endif
