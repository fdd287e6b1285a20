#ifndef KORIMO_WAVFILE_H
#define KORIMO_WAVFILE_H

// One WAV recording opened for reading: checks the RIFF/RIFX header, turns it
// into a QAudioFormat and remembers where the sample bytes begin. The player
// controls make one on the stack for each recording that becomes current, on
// the GUI thread, and read the samples themselves through the QFile interface.

#include <QAudioFormat>
#include <QFile>
#include <QString>

class WavFile : public QFile
{
public:
    explicit WavFile(QObject* parent);
    ~WavFile() override;

    // Opens the file read-only and parses its header; true when both succeed.
    // On success the file is left open and positioned at dataOffset().
    bool load(const QString& fileName);
    bool parseHeader();

    const QAudioFormat& audioFormat() const;
    // Where the sample bytes begin; meaningful only after an accepted header.
    qint64 dataOffset() const;

private:
    QAudioFormat m_audioFormat;
    qint64 m_dataOffset = 0;
};

#endif
