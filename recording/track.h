#ifndef KORIMO_TRACK_H
#define KORIMO_TRACK_H

// The process-wide record of the chosen species (name, texts, recording paths)
// and of the loaded recording (audio format and sample values).
// Created on first use through instance(), owned by the main window, which
// deletes it at teardown. Written on the GUI thread; the sample values and the
// format are also read by the spectrogram worker on its own thread, so those
// fields are guarded by a lock.

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>

class Track : public QObject
{
    Q_OBJECT

public:
    // One recording as setData stored it: its samples, the format they were
    // converted with, and which recording it is (see generation()).
    struct Recording
    {
        QVector<qreal> data;
        QAudioFormat format;
        quint64 generation = 0;
        // True while setData converts the next recording: the previous one is
        // gone already, and this one holds nothing.
        bool replacing = false;
    };

    static Track* instance();
    // Deletes the record if it exists; the next instance() creates a fresh one.
    static void destroyInstance();

    ~Track() override;

    // The last recording stored, read as one: the format is the one setData
    // converted with, published together with the samples, so that a reader on
    // another thread never pairs a new format (setFormat comes first) with the
    // previous samples.
    Recording recording() const;
    // Moves on whenever the recording held changes (setData first lets the
    // previous one go, then stores the new one), so that work started for one
    // recording can tell, from any thread and without the lock, that another
    // has replaced it.
    quint64 generation() const;

    // How many values setData makes of byteCount sample bytes in this format:
    // the leading zeros and one value per whole frame.
    static qint64 valueCount(const QAudioFormat& format, qint64 byteCount);

public slots:
    QStringList getPaths();
    void setPaths(QStringList& paths);
    QString getName();
    void setName(QString name);
    QString getDescription();
    void setDescription(QString description);
    QString getCopyrights();
    void setCopyrights(QString copyrights);
    // Called by nothing in the program, whose readers take recording(); kept for the record's interface.
    QVector<qreal> getData();
    // Reads the bytes in the format set before it: integer PCM of one to four
    // bytes a sample (one-byte samples unsigned, wider ones signed, unless the
    // format says otherwise), in the format's byte order, channels interleaved.
    // Keeps the given channel of each whole frame (the first one for a channel
    // the format does not have), or the mean of all channels for -1, scaled
    // into [-1, 1), after one leading zero per channel; float or wider samples
    // give the zeros only.
    void setData(QByteArray& data, int channel = 0);
    // Stores values already in the record's layout (the leading zeros, then
    // one value per frame), made by decode once the previous recording's are
    // gone, with the format they were made for.
    void setValues(const QAudioFormat& format, const std::function<QVector<qreal>()>& decode);
    // Called by nothing in the program, whose readers take recording(); kept for the record's interface.
    QAudioFormat getFormat();
    void setFormat(QAudioFormat format);

private:
    Track() = default;

    // Lets the previous recording go, then stores what make gives for the
    // format set, made outside the lock.
    void replace(const std::function<QVector<qreal>(const QAudioFormat&)>& make);

    // A standard mutex rather than QMutex: ThreadSanitizer understands it.
    mutable std::mutex recordingLock;
    QVector<qreal> data;
    QAudioFormat format;
    // The format `data` was converted with, and the count of setData calls.
    QAudioFormat dataFormat;
    bool replacing = false;
    std::atomic<quint64> storedGeneration{0};
    QStringList paths;
    QString name;
    QString description;
    QString copyrights;
};

#endif
