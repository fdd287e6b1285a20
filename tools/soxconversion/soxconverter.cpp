#include "tools/soxconversion/soxconverter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

SoxConverter::SoxConverter()
    : m_sox(QStandardPaths::findExecutable(QStringLiteral("sox")))
{
}

bool SoxConverter::convert(const QString& input, const QString& output, QString* error) const
{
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
    if (!process.waitForFinished(fiveMinutes)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("sox n'a pas fini de convertir %1").arg(input);
        QFile::remove(output);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("sox n'a pas pu convertir %1 : %2")
                     .arg(input, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        QFile::remove(output);
        return false;
    }
    return true;
}
