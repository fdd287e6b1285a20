#ifndef KORIMO_RECORDINGVERDICT_H
#define KORIMO_RECORDINGVERDICT_H

// Whether korimo shows one recording as it stands, and if not, why, in French.
// A file the program's own WAV reader refuses is accepted when libsndfile
// decodes it, as the program then does (FLAC, MP3, Ogg, floating-point WAV...).
// Acceptance of the header is otherwise the WAV reader's verdict; on top of
// it come the headers that reader lets through but from which the program then
// gets no samples, or the wrong ones (no channel, no rate, samples wider than
// 32 bits, no "data" chunk), or that it does not play (a rate beyond what it
// plays). A plain value, made and read on one thread; it
// keeps the file closed.

#include <QString>

class RecordingVerdict
{
public:
    enum class Kind
    {
        Accepted,
        Missing,
        // There, but behind a locked folder or not readable by this user.
        Unreadable,
        Refused
    };

    explicit RecordingVerdict(const QString& path);

    Kind kind() const { return m_kind; }
    bool isAccepted() const { return m_kind == Kind::Accepted; }
    // Accepted and in the byte order of nearly every WAV file ("RIFF", not
    // "RIFX"): the form the catalogue tool copies rather than converts.
    bool isCommonForm() const { return isAccepted() && !m_bigEndian; }
    // Accepted through libsndfile rather than the WAV reader.
    bool isDecoded() const { return isAccepted() && m_decoded; }
    // Why it is missing or refused; empty when accepted.
    QString reason() const { return m_reason; }

private:
    void judgeRefusedHeader(const QString& path);
    void refuse(const QString& reason);
    // A header neither reader takes: the WAV reader's reason, and libsndfile's no.
    void refuseHeader(const QString& reason);

    Kind m_kind = Kind::Accepted;
    bool m_bigEndian = false;
    bool m_decoded = false;
    QString m_reason;
};

#endif
