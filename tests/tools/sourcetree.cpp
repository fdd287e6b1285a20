/*
 * Builds a source tree for the import out of WAVs assembled in memory, sounds encoded by sox,
 * small pictures and texts. everyKind() writes it through put() and sound() and stops at the first
 * failure, leaving what is already written. everyKindSpecies() lists what an import of that tree
 * should find, so a recording added to one needs its count changed in the other. snapshot() lets a
 * test compare a folder before and after a run.
 */
#include "tests/tools/sourcetree.h"

#include "tests/support/wavwriter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace sourcetree {

bool put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString sound(const QString& path, const QStringList& encoding, double seconds)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty())
        return QStringLiteral("sox is not installed (tools/setup.sh installs it)");
    QProcess process;
    // sox applies format options to the file named after them, so `encoding` comes just before
    // `path`; -n is an input without a file, and synth makes the signal.
    process.start(sox, QStringList{QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050")} + encoding
                           + QStringList{path, QStringLiteral("synth"), QString::number(seconds),
                                         QStringLiteral("sine"), QStringLiteral("440")});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("sox failed on %1: %2").arg(path, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString();
}

QByteArray picture(const char* format)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0xb0, 0x20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // Folders get a trailing slash and an empty value, such as "Oiseaux/Pic épeiche/", so that
        // one made or removed shows up even when it holds no file.
        if (it.fileInfo().isDir()) {
            files.insert(relative + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(relative, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }
    return files;
}

QString everyKind(const QString& root)
{
    const QString rainette = root + QStringLiteral("/Amphibiens/Rainette méridionale/");
    const QString crapaud = root + QStringLiteral("/Amphibiens/Crapaud épineux/");
    const QString pic = root + QStringLiteral("/Oiseaux/Pic épeiche/");
    const QString grillon = root + QStringLiteral("/Insectes/Grillon des champs/");

    // WAVs as korimo reads them are copied; every other form is converted.
    WavLayout plain;
    plain.sampleRate = 22050;
    // 0.25 s at 22050 Hz is 5512.5, cut to 5512 frames: 11024 bytes of 16-bit mono.
    plain.samples = toneSamples(0.25, 22050, 1);
    WavLayout list = plain;
    // The length is given because a plain C string would end at the first zero byte: 4 bytes of
    // INFO, 4 of ISFT, 4 for the size 6 and 6 of korimo make 18.
    list.chunksAfterFormat = list.chunk("LIST", QByteArray("INFOISFT\x06\0\0\0korimo", 18));
    WavLayout rifx = plain;
    // bigEndian() goes by this id, so the header's numbers turn round too: the rate 22050, 0x5622,
    // becomes 00 00 56 22.
    rifx.chunkId = "RIFX";
    WavLayout wide = plain;
    wide.bitsPerSample = 24;
    wide.samples = QByteArray(3 * 2205, '\x10');
    if (!put(rainette + QStringLiteral("1 chant.wav"), plain.bytes())
        || !put(rainette + QStringLiteral("2 avec LIST.wav"), list.bytes())
        || !put(rainette + QStringLiteral("3 big-endian.wav"), rifx.bytes())
        || !put(rainette + QStringLiteral("4 chant 24 bits.wav"), wide.bytes()))
        return QStringLiteral("cannot write the WAV fixtures");

    for (const auto& [path, encoding] :
         {std::pair<QString, QStringList>{rainette + QStringLiteral("5 extensible.wav"), {"-b", "24"}},
          {crapaud + QStringLiteral("flottant.wav"), {"-e", "floating-point", "-b", "32"}},
          {crapaud + QStringLiteral("stéréo.flac"), {"-c", "2"}},
          {pic + QStringLiteral("tambour.ogg"), {}},
          {pic + QStringLiteral("cri.mp3"), {}},
          {grillon + QStringLiteral("stridulation.flac"), {}}}) {
        const QString error = sound(path, encoding);
        if (!error.isEmpty())
            return error;
    }

    // \xc0 and \xe9 are À and é in Latin-1 and do not form valid UTF-8 here. The c of "écoute" is
    // written \x63 because a hex escape takes in every hex digit that follows, and c is one.
    if (!put(rainette + QStringLiteral("rainette.png"), picture("PNG"))
        || !put(pic + QStringLiteral("Pic.JPEG"), picture("JPEG"))
        || !put(rainette + QStringLiteral("description.txt"), "Une petite rainette au chant grave.\n")
        || !put(rainette + QStringLiteral("credits.txt"), "Enregistré par Zoé Müller, CC BY 4.0\n")
        || !put(pic + QStringLiteral("description.txt"), "Il tambourine sur les troncs. \xc0 l'\xe9\x63oute.\n")
        // Left out, each with a note.
        || !put(pic + QStringLiteral("notes.odt"), "not a recording")
        || !put(root + QStringLiteral("/Oiseaux/lisez-moi.txt"), "a file outside any species")
        || !put(root + QStringLiteral("/Oiseaux/Sans enregistrement/description.txt"), "nothing to hear"))
        return QStringLiteral("cannot write the source tree");
    return QString();
}

QList<Expected> everyKindSpecies()
{
    // Rainette méridionale has the four WAVs built from WavLayout and one from sox; the ten
    // recordings of everyKind() are all counted. "Sans enregistrement" is absent, as its folder
    // holds only a description.
    return {{QStringLiteral("Amphibiens"), QStringLiteral("Crapaud épineux"), 2},
            {QStringLiteral("Amphibiens"), QStringLiteral("Rainette méridionale"), 5},
            {QStringLiteral("Insectes"), QStringLiteral("Grillon des champs"), 1},
            {QStringLiteral("Oiseaux"), QStringLiteral("Pic épeiche"), 2}};
}

} // namespace sourcetree
