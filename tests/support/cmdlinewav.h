#ifndef KORIMO_TESTS_CMDLINEWAV_H
#define KORIMO_TESTS_CMDLINEWAV_H

// Puts a file's bytes into the command line of a helper process, so that a
// test can open them as /proc/<pid>/cmdline: a regular file whose size reads
// 0 and which holds the bytes followed by one zero byte. The helper ends with
// the object.

#include <QProcess>
#include <QString>

class CmdlineWav
{
public:
    explicit CmdlineWav(const QString& sourcePath)
    {
        process.start(QStringLiteral(KORIMO_CMDLINE_WAV), {sourcePath});
        ready = process.waitForStarted(10000) && process.waitForReadyRead(10000)
                && process.readLine().trimmed() == "ready";
    }

    ~CmdlineWav()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    CmdlineWav(const CmdlineWav&) = delete;
    CmdlineWav& operator=(const CmdlineWav&) = delete;

    bool isReady() const { return ready; }
    QString path() const { return QStringLiteral("/proc/%1/cmdline").arg(process.processId()); }

private:
    QProcess process;
    bool ready = false;
};

#endif
