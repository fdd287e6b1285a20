#ifndef KORIMO_TESTS_SOURCETREE_H
#define KORIMO_TESTS_SOURCETREE_H

// Fixtures of the catalogue tool's tests: files written with their folders,
// sounds made by sox, pictures, a snapshot of a folder's every byte, and a
// source tree of one's own recordings holding every kind of file the import
// knows. Plain functions for the tests' main thread.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace sourcetree {

// Writes `bytes` to `path`, making the folders on the way; false on failure.
bool put(const QString& path, const QByteArray& bytes);

// A short sine made by sox into `path`, whose suffix sets the container;
// `encoding` are sox's output options (e.g. "-b", "24"). Empty on success,
// otherwise sox's complaint.
QString sound(const QString& path, const QStringList& encoding = {}, double seconds = 0.25);

// A small picture in "PNG" or "JPEG".
QByteArray picture(const char* format);

// Every file under `folder` by relative path, with its bytes' checksum.
QMap<QString, QByteArray> snapshot(const QString& folder);

// SOURCE/<family>/<species>/ with every kind of file: WAVs that korimo reads
// as they stand (16-bit, 24-bit, with a LIST chunk), RIFX, float and
// extensible WAVs that get converted, FLAC, OGG and MP3,
// PNG and JPEG pictures, description.txt and credits.txt in UTF-8 and one in
// Latin-1, and files the import leaves out. Names carry accents. Empty on
// success, otherwise what went wrong.
QString everyKind(const QString& root);

// The families and species of everyKind(), with their recording counts.
struct Expected
{
    QString family;
    QString species;
    int recordings = 0;
};
QList<Expected> everyKindSpecies();

} // namespace sourcetree

#endif
