#ifndef KORIMO_SOXCONVERTER_H
#define KORIMO_SOXCONVERTER_H

// Turns any sound file sox reads into the WAV form every part of korimo reads:
// a plain PCM header and 16-bit signed samples, rate and channels kept. Used by
// the sample catalogue builder and the catalogue tool on their main thread; it
// runs one sox process at a time and owns nothing beyond it.

#include <QString>

#include <functional>

class SoxConverter
{
public:
    // Finds sox on the PATH.
    SoxConverter();

    bool isAvailable() const { return !m_sox.isEmpty(); }
    // Writes `output`; on failure removes what it wrote and says why in
    // `error`, in French, naming `input`. `stopRequested`, asked a few times
    // a second while sox runs, ends sox and the conversion when it says so.
    // `inputRefused`, when given, tells a failure that is the input's (sox
    // cannot read it) from one that is not (no room, sox stopped or missing).
    bool convert(const QString& input, const QString& output, QString* error,
                 const std::function<bool()>& stopRequested = {}, bool* inputRefused = nullptr) const;

private:
    QString m_sox;
};

#endif
