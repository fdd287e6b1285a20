/*
 * Decides whether korimo can play a recording and, if not, gives the reason in French. The
 * constructor does all the work: absence and access come first, then the program's own WAV reader,
 * then libsndfile for what that reader turns down. Only when both fail does judgeRefusedHeader()
 * read the header again to find a reason. A file accepted by the WAV reader still has its format,
 * its playback form and its data chunk checked. The first obstacle ends the search, and a file
 * that meets none leaves m_kind as it was initialised.
 */
#include "tools/cataloguetool/recordingverdict.h"

#include "recording/playbackform.h"
#include "recording/sounddecoder.h"
#include "recording/wavfile.h"
#include "tools/cataloguetool/filereasons.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

// What the program's reader looks at.
constexpr int headerSize = 36;
// A RIFF chunk starts with a four-byte id and a four-byte length.
constexpr int chunkHeaderSize = 8;
constexpr quint16 floatFormatCode = 3;
constexpr quint16 extensibleFormatCode = 0xfffe;
// Wider samples give the program no values.
constexpr int maxSampleBits = 32;

// Every code but the two named is called compressed, which suits the caller because it passes only
// codes above 1.
QString formatCodeText(quint16 code)
{
    if (code == floatFormatCode)
        return QStringLiteral("échantillons en virgule flottante");
    if (code == extensibleFormatCode)
        return QStringLiteral("en-tête WAVE_FORMAT_EXTENSIBLE");
    return QStringLiteral("son compressé (code de format %1)").arg(code);
}

// What the reader took for a chunk's id: its name when it reads as one, else
// its bytes, which may be anything.
QString chunkName(const QByteArray& id)
{
    // Bytes from 0x80 up fail whether char is signed or not: they are negative in one case and
    // above 0x7e in the other.
    const bool readable = std::all_of(id.cbegin(), id.cend(), [](char c) { return c >= 0x20 && c <= 0x7e; });
    if (readable)
        return QStringLiteral("le bloc « %1 »").arg(QString::fromLatin1(id));
    return QStringLiteral("les octets %1").arg(QString::fromLatin1(id.toHex(' ')));
}

} // namespace

RecordingVerdict::RecordingVerdict(const QString& path)
{
    if (FileReasons::isAbsent(path)) {
        m_kind = Kind::Missing;
        m_reason = QStringLiteral("fichier absent");
        return;
    }
    // Has to follow the absence test, because cannotOpen() returns an empty string for a missing
    // path as well.
    const QString locked = FileReasons::cannotOpen(path);
    if (!locked.isEmpty()) {
        m_kind = Kind::Unreadable;
        m_reason = locked;
        return;
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        refuse(QStringLiteral("c'est un dossier, pas un fichier"));
        return;
    }

    WavFile file(nullptr);
    if (!file.load(path)) {
        // A closed file after a failed load is taken as one that could not be opened. If it is
        // still open, its content was turned down, and libsndfile gets its turn.
        if (!file.isOpen()) {
            refuse(info.isFile() ? QStringLiteral("illisible (droits d'accès ?)")
                                 : QStringLiteral("ce n'est pas un fichier ordinaire"));
            return;
        }
        SoundDecoder decoder;
        if (decoder.load(path)) {
            // Set before the frame count is looked at, so a file that decodes to nothing is both
            // decoded and refused.
            m_decoded = true;
            if (decoder.frames() < 1)
                refuse(QStringLiteral("libsndfile n'y trouve aucun échantillon"));
            return;
        }
        judgeRefusedHeader(path);
        return;
    }

    const QAudioFormat format = file.audioFormat();
    m_bigEndian = format.byteOrder() == QAudioFormat::BigEndian;
    if (format.channelCount() < 1) {
        refuse(QStringLiteral("l'en-tête annonce 0 canal"));
    } else if (format.sampleRate() < 1) {
        refuse(QStringLiteral("l'en-tête annonce une fréquence d'échantillonnage nulle"));
    } else if (format.sampleSize() < 1 || format.sampleSize() > maxSampleBits) {
        refuse(QStringLiteral("%1 bits par échantillon : korimo lit de 1 à %2 bits")
                   .arg(format.sampleSize())
                   .arg(maxSampleBits));
    } else if (const PlaybackForm form = PlaybackForm::of(file); form.kind() == PlaybackForm::Kind::Refused) {
        refuse(QStringLiteral("korimo ne le joue pas : %1").arg(form.reason()));
    } else if (file.seek(file.dataOffset() - chunkHeaderSize)) {
        // The reader found a "data" chunk when one ends right at its offset.
        const QByteArray chunkId = file.read(4);
        // With samples at offset 44, the seek goes to 36 and these four bytes are 36 to 39, where
        // the id of a chunk whose content starts at 44 must lie.
        if (chunkId != "data")
            refuse(QStringLiteral("aucun bloc « data » : korimo lirait ce qui suit %1 comme des échantillons")
                       .arg(chunkName(chunkId)));
    }
}

void RecordingVerdict::judgeRefusedHeader(const QString& path)
{
    // The reader said no; its own steps, replayed on the same bytes, say why.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("illisible (%1)").arg(file.errorString()));
        return;
    }
    const QByteArray header = file.read(headerSize);
    if (!header.startsWith("RIFF") && !header.startsWith("RIFX")) {
        refuse(QStringLiteral("ni un fichier WAV, ni un son d'un autre format que libsndfile décode (FLAC, Ogg, "
                              "MP3, AIFF…)"));
        return;
    }
    // Tested after the signature, so a ten-byte text file is called no WAV at all, while a 20-byte
    // file starting with RIFF is called too short. The fixed offsets read below rely on this
    // check.
    if (header.size() < headerSize) {
        refuseHeader(QStringLiteral("trop court pour un fichier WAV (%1 octets)").arg(file.size()));
        return;
    }
    const bool bigEndian = header.startsWith("RIFX");
    if (header.mid(12, 4) != "fmt ") {
        refuseHeader(QStringLiteral("le bloc « fmt » n'est pas en tête du fichier"));
        return;
    }
    // The format code is the first field of the "fmt " chunk: 12 bytes of RIFF header plus 8 of
    // chunk header make 20. The bytes 00 03 mean 3 in a RIFX file, 03 00 in a RIFF one.
    const char* code = header.constData() + 20;
    const quint16 formatCode = bigEndian ? qFromBigEndian<quint16>(code) : qFromLittleEndian<quint16>(code);
    if (formatCode > 1) {
        refuseHeader(QStringLiteral("%1 : le lecteur WAV de korimo ne lit que le PCM en entiers")
                         .arg(formatCodeText(formatCode)));
        return;
    }
    // Reached by elimination once the earlier steps have passed; the chunk lengths themselves are
    // not measured here.
    refuseHeader(QStringLiteral("en-tête coupé par la fin du fichier"));
}

void RecordingVerdict::refuse(const QString& reason)
{
    m_kind = Kind::Refused;
    m_reason = reason;
}

// The added words hold only after SoundDecoder has failed on the same file, so the constructor's
// other refusals go through refuse() directly.
void RecordingVerdict::refuseHeader(const QString& reason)
{
    refuse(reason + QStringLiteral(", et libsndfile ne le lit pas non plus"));
}
