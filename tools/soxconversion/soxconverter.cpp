#include "tools/soxconversion/soxconverter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <sys/resource.h>
#include <sys/statvfs.h>

SoxConverter::SoxConverter()
    : m_sox(QStandardPaths::findExecutable(QStringLiteral("sox")))
{
}

namespace {

// What may have stopped sox writing beyond what it says, looked at before its
// output is taken away: a disk nearly full, or a limit on the size of files.
QString shortageAt(const QString& output)
{
    struct statvfs disk;
    const QByteArray folder = QFile::encodeName(QFileInfo(output).path());
    if (::statvfs(folder.constData(), &disk) == 0 && quint64(disk.f_bavail) * disk.f_frsize < 1024 * 1024)
        return QStringLiteral("plus de place sur le disque");
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && QFileInfo(output).size() >= qint64(limit.rlim_cur))
        return QStringLiteral("la taille des fichiers est limitée à %1 octets").arg(quint64(limit.rlim_cur));
    return QString();
}

// Whether the file holds every byte its RIFF header says it has.
bool isWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(8);
    return header.size() == 8 && header.startsWith("RIFF")
           && qFromLittleEndian<quint32>(header.constData() + 4) + qint64(8) <= file.size();
}

} // namespace

bool SoxConverter::convert(const QString& input, const QString& output, QString* error,
                           const std::function<bool()>& stopRequested, bool* inputRefused) const
{
    if (inputRefused)
        *inputRefused = false;
    if (!isAvailable()) {
        *error = QStringLiteral("sox n'est pas installé (il convertit les sons en WAV)");
        return false;
    }
    QProcess process;
    process.setProgram(m_sox);
    // Plain PCM header (no WAVE_FORMAT_EXTENSIBLE), 16-bit signed samples; rate and channels kept.
    process.setArguments({QStringLiteral("-q"), input, QStringLiteral("-t"), QStringLiteral("wavpcm"),
                          QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-e"),
                          QStringLiteral("signed-integer"), output});
    process.start();
    if (!process.waitForStarted()) {
        *error = QStringLiteral("impossible de lancer %1 : %2").arg(m_sox, process.errorString());
        return false;
    }
    const int fiveMinutes = 5 * 60 * 1000;
    const int stopLatency = 50;
    QElapsedTimer running;
    running.start();
    bool stopped = false;
    while (process.state() != QProcess::NotRunning
           && !process.waitForFinished(stopRequested ? stopLatency : fiveMinutes)) {
        stopped = stopRequested && stopRequested();
        if (stopped || running.elapsed() >= fiveMinutes)
            break;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        *error = stopped ? QStringLiteral("conversion de %1 interrompue").arg(input)
                         : QStringLiteral("sox n'a pas fini de convertir %1").arg(input);
        QFile::remove(output);
        return false;
    }
    // sox may say FAIL and still exit with 0, a file it could not write whole
    // behind it (a file size limit, for one).
    const QString complaint = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
        || complaint.contains(QLatin1String("FAIL")) || !isWhole(output)) {
        const QString said = complaint.isEmpty() ? QStringLiteral("fichier WAV incomplet") : complaint;
        const QString shortage = shortageAt(output);
        if (inputRefused)
            *inputRefused = shortage.isEmpty() && process.exitStatus() == QProcess::NormalExit;
        *error = QStringLiteral("sox n'a pas pu convertir %1 : %2")
                     .arg(input, shortage.isEmpty() ? said : shortage + QStringLiteral(" (") + said + QLatin1Char(')'));
        QFile::remove(output);
        return false;
    }
    return true;
}
