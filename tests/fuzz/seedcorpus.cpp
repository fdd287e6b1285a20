/*
 * Builds in code the named byte arrays that start the fuzz targets, and the token lists that
 * libFuzzer reads as dictionaries. A caller takes a name from targets() and hands it to
 * forTarget() and dictionary(), which compare it with the same literal strings, so a name has to
 * match in all three. forTarget() goes through a public function to a builder in the unnamed
 * namespace, where the seeds are collected in a local vector. Nothing is kept between calls: seeds
 * are built afresh, and only the sound recordings pass through the disk, in a temporary folder.
 */
#include "tests/fuzz/seedcorpus.h"

#include "tests/support/picturefixtures.h"
#include "tests/support/soundfilewriter.h"
#include "tests/support/wavwriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

// ---------------------------------------------------------------------------
// WAV files

// A short ramp of little-endian frames, every channel a different value.
QByteArray frames(int count, int channels, int bytesPerSample = 2)
{
    QByteArray out;
    for (int k = 0; k < count; ++k) {
        for (int c = 0; c < channels; ++c) {
            // The mask keeps 16 bits, so the ramp wraps instead of growing. Frame 1 of channel 1
            // is 1103 + 7919 = 9022, or 0x233E, stored as 3E 23.
            const int value = (k * 1103 + c * 7919) & 0xFFFF;
            // The byte index is taken modulo 2 because the value has only two bytes: a 24-bit
            // sample becomes low, high, low, and an 8-bit one keeps the low byte alone.
            for (int b = 0; b < bytesPerSample; ++b)
                out.append(char((value >> (8 * (b % 2))) & 0xFF));
        }
    }
    return out;
}

// Takes the layout by value, so the caller's copy stays as it was and one base layout can serve
// many variants. The two sizes are set independently and may contradict each other, which several
// seeds rely on.
WavLayout withFormatChunk(WavLayout layout, quint32 chunkSize, int extensionSize)
{
    layout.formatChunkSize = chunkSize;
    layout.extensionSize = extensionSize;
    return layout;
}

// Nearly every seed is a copy of the mono layout with one property changed, so a difference in
// behaviour points at that property. Seeds that a layout cannot express are changed afterwards in
// the finished bytes.
QVector<FuzzSeed> makeWavFiles()
{
    QVector<FuzzSeed> seeds;
    auto add = [&seeds](const QString& name, const WavLayout& layout) { seeds.append({name, layout.bytes()}); };

    WavLayout mono;
    mono.samples = frames(64, 1);
    add(QStringLiteral("canonical-mono-8000hz-16bit.wav"), mono);

    WavLayout stereo;
    stereo.channels = 2;
    stereo.sampleRate = 22050;
    stereo.samples = frames(48, 2);
    add(QStringLiteral("canonical-stereo-22050hz-16bit.wav"), stereo);

    WavLayout sixChannels;
    sixChannels.channels = 6;
    sixChannels.sampleRate = 48000;
    sixChannels.samples = frames(10, 6);
    add(QStringLiteral("channels-6-48000hz.wav"), sixChannels);

    add(QStringLiteral("header-only-44-bytes.wav"), WavLayout());

    // Five 16-bit samples take 10 bytes; the eleventh is half a sample, which a reader has to drop
    // or refuse.
    WavLayout odd = mono;
    odd.samples = frames(5, 1) + QByteArray(1, '\x7f');
    add(QStringLiteral("mono-odd-trailing-byte.wav"), odd);

    // A plain format chunk has 16 bytes. The extension size field adds two, giving 18, and an
    // extension of four bytes gives 22.
    add(QStringLiteral("fmt18-extension0.wav"), withFormatChunk(mono, 18, 0));
    add(QStringLiteral("fmt22-extension4.wav"), withFormatChunk(mono, 22, 4));
    // The extension size, not the chunk size, sets what is skipped.
    add(QStringLiteral("fmt18-extension6-mismatch.wav"), withFormatChunk(mono, 18, 6));
    add(QStringLiteral("fmt16-with-extension-bytes.wav"), withFormatChunk(mono, 16, 4));

    // RIFX marks the big-endian variant of RIFF. Only the identifier is changed here; the sample
    // array is still the one frames() made.
    WavLayout rifx = mono;
    rifx.chunkId = "RIFX";
    add(QStringLiteral("rifx-mono-8000hz-16bit.wav"), rifx);
    add(QStringLiteral("rifx-fmt22-extension4.wav"), withFormatChunk(rifx, 22, 4));

    WavLayout notWave = mono;
    notWave.formType = "AVI ";
    add(QStringLiteral("form-type-not-wave.wav"), notWave);

    WavLayout listBefore = mono;
    // The length is passed because the size field inside holds zero bytes, at which a plain C
    // string would end: 4 for INFO, 4 for ISFT, 4 for the size and 6 for the text make 18.
    listBefore.chunksBeforeFormat = listBefore.chunk("LIST", QByteArray("INFOISFT\x06\0\0\0korimo", 18));
    add(QStringLiteral("list-before-fmt.wav"), listBefore);

    WavLayout listAfter = mono;
    listAfter.chunksAfterFormat = listAfter.chunk("LIST", QByteArray("INFOICMT\x04\0\0\0test", 16));
    add(QStringLiteral("list-after-fmt.wav"), listAfter);

    WavLayout wrongFmt = mono;
    wrongFmt.formatId = "fmt\0";
    add(QStringLiteral("wrong-fmt-id.wav"), wrongFmt);

    WavLayout wrongMagic = mono;
    wrongMagic.chunkId = "RIFY";
    add(QStringLiteral("wrong-magic.wav"), wrongMagic);

    for (quint16 code : {quint16(0), quint16(2), quint16(3), quint16(0xFFFE)}) {
        // The extensible format carries a 22-byte extension, so its chunk is 16 + 2 + 22 = 40
        // bytes. The other codes keep the plain chunk of the mono layout.
        WavLayout layout = code == 0xFFFE ? withFormatChunk(mono, 40, 22) : mono;
        layout.formatCode = code;
        // Code 3 is floating point, for which 32 bits is a valid width; the 128 sample bytes then
        // make 32 values.
        if (code == 3)
            layout.bitsPerSample = 32;
        add(QStringLiteral("format-code-%1.wav").arg(code), layout);
    }

    // Chunks after the data, which bound the samples.
    const QByteArray info = mono.chunk("LIST", QByteArrayLiteral("INFOIART\x04\0\0\0abcd"));
    // One byte per sample gives 15 bytes, an odd length on purpose.
    const QByteArray oddSamples = frames(15, 1, 1);
    add(QStringLiteral("list-after-data.wav"), mono);
    // The chunk is added once the file is laid out, so the sizes written in the header do not
    // count it. This works on the last seed and must directly follow its add().
    seeds.last().bytes += info;
    WavLayout oddThenId3 = mono;
    oddThenId3.bitsPerSample = 8;
    oddThenId3.samples = oddSamples;
    add(QStringLiteral("odd-data-pad-then-id3.wav"), oddThenId3);
    // RIFF chunks start at even offsets, so 15 bytes of data are followed by one pad byte before
    // the next chunk. A reader that forgets the pad looks for the identifier one byte too early.
    seeds.last().bytes += QByteArray(1, '\0') + mono.chunk("id3 ", QByteArray(10, '\x01'));
    add(QStringLiteral("second-data-chunk.wav"), mono);
    seeds.last().bytes += mono.chunk("data", frames(8, 1));
    add(QStringLiteral("fmt18-extension-size-wrong.wav"), withFormatChunk(mono, 18, 0));
    // The extension size sits at offset 36: 12 bytes of RIFF header, 8 of chunk header and 16 of
    // format fields. Both bytes at FF make it 65535, while the samples still follow.
    seeds.last().bytes[36] = '\xff';
    seeds.last().bytes[37] = '\xff';

    for (quint16 bits : {quint16(8), quint16(24), quint16(32), quint16(0), quint16(0xFFFF)}) {
        WavLayout layout = mono;
        layout.bitsPerSample = bits;
        // Only widths from 8 to 32 set the sample size, so 24 gives 3 bytes. The widths 0 and
        // 65535 fall back to 2, since dividing them by 8 would give no samples at all or 8191
        // bytes for each one.
        layout.samples = frames(16, 1, bits >= 8 && bits <= 32 ? bits / 8 : 2);
        add(QStringLiteral("mono-%1bit.wav").arg(bits), layout);
    }

    // With no channels a frame has no size, which matters wherever a length is divided by it. With
    // 65535 channels one 16-bit frame would need 131070 bytes, far more than the 128 present and
    // more than a 16-bit field can hold.
    for (quint16 channels : {quint16(0), quint16(0xFFFF)}) {
        WavLayout layout = mono;
        layout.channels = channels;
        add(QStringLiteral("channels-%1.wav").arg(channels), layout);
    }
    // The second rate is the largest signed 32-bit value; the third turns into -1 if it is stored
    // in a signed 32-bit integer.
    for (quint32 rate : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        WavLayout layout = mono;
        layout.sampleRate = rate;
        add(QStringLiteral("rate-%1.wav").arg(rate), layout);
    }

    // Each cut ends the file inside or at the edge of a field. In the plain layout the format
    // chunk ends at byte 36, the data identifier at 40 and its size at 44, so 35 and 43 each miss
    // one byte. With an extension of 4 the data header runs from 42 to 50, and a cut at 48 leaves
    // half of its size field.
    const struct
    {
        const char* name;
        WavLayout layout;
        int cutAt;
    } truncated[] = {
        {"empty.wav", mono, 0},
        {"riff-magic-only.wav", mono, 4},
        {"truncated-35-bytes.wav", mono, 35},
        {"truncated-36-bytes.wav", mono, 36},
        {"truncated-in-data-header.wav", mono, 40},
        {"truncated-43-bytes.wav", mono, 43},
        {"fmt18-truncated-37-bytes.wav", withFormatChunk(mono, 18, 0), 37},
        {"fmt22-truncated-in-extension.wav", withFormatChunk(mono, 22, 4), 40},
        {"fmt22-truncated-in-data-header.wav", withFormatChunk(mono, 22, 4), 48},
    };
    for (const auto& cut : truncated) {
        WavLayout layout = cut.layout;
        layout.cutAt = cut.cutAt;
        add(QString::fromLatin1(cut.name), layout);
    }

    // An extension size far beyond the end of the file.
    WavLayout hugeExtension = withFormatChunk(mono, 18, 16);
    hugeExtension.samples.clear();
    QByteArray huge = hugeExtension.bytes();
    huge[36] = '\xff';
    huge[37] = '\xff';
    seeds.append({QStringLiteral("fmt18-extension65535-cut-off.wav"), huge});
    return seeds;
}

// ---------------------------------------------------------------------------
// Catalogues

// Short recordings of each format the decoder takes, written by libsndfile
// into a folder of their own and read back.
QVector<FuzzSeed> makeSoundFiles()
{
    // One recording to write: the libsndfile format joins a container and an encoding, and the
    // name serves both as file name and as seed name. Amplitudes above 1 are used with the
    // floating-point encodings only, which can hold such values.
    struct Form
    {
        const char* name;
        int format;
        int channels;
        int sampleRate;
        int frames;
        double amplitude;
    };
    const Form forms[] = {
        {"flac-16bit-mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 8000, 2000, 0.5},
        {"flac-24bit-stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 96000, 1500, 0.5},
        {"flac-8bit-6ch.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 6, 8000, 600, 0.5},
        {"mp3-mono.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 8000, 3000, 0.5},
        {"mp3-stereo.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 3000, 0.5},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000, 3000, 0.5},
        {"opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 2, 48000, 3000, 0.5},
        {"float32-beyond-1.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, 500, 2.5},
        {"float64-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, 8000, 300, 1.5},
        {"extensible-24bit.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, 8000, 300, 0.5},
        {"rf64-16bit.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, 8000, 300, 0.5},
        {"w64-float.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, 1, 8000, 300, 0.5},
        {"aiff-16bit.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 8000, 300, 0.5},
        {"caf-alac.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_16, 1, 8000, 300, 0.5},
    };
    QVector<FuzzSeed> seeds;
    // Deleted with its contents when the function returns, so every file has to be read into its
    // seed before then.
    QTemporaryDir folder;
    for (const Form& form : forms) {
        const QString path = folder.filePath(QString::fromLatin1(form.name));
        // An encoding that libsndfile cannot write ends the program, so a corpus is never quietly
        // short of a format. The file is read straight back, so it must be complete when this call
        // returns.
        if (!writeSoundFile(path, form.format, form.channels, form.sampleRate,
                            toneFrames(form.frames, form.channels, form.sampleRate, form.amplitude)))
            qFatal("libsndfile cannot write %s", form.name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s back", form.name);
        seeds.append({QString::fromLatin1(form.name), file.readAll()});
    }
    return seeds;
}

// Covers the catalogue at each level: the document, families, species and their members, first
// with valid values and then with wrong, missing, repeated or oversized ones.
QVector<FuzzSeed> makeCatalogues()
{
    QVector<FuzzSeed> seeds;
    auto add = [&seeds](const char* name, const QByteArray& bytes) {
        seeds.append({QString::fromLatin1(name), bytes});
    };

    // Also the base of the seeds with a byte order mark, cut in half and followed by garbage, so a
    // change here changes those too.
    const QByteArray valid = R"({
  "Oiseaux": {
    "Merle noir": {
      "image": "/images/merle.png",
      "sons": ["/sons/merle.wav", "/sons/merle-2.wav"],
      "credits": "Enregistrement libre",
      "description": "Un passereau commun des jardins."
    },
    "Chouette hulotte": {
      "image": "/images/chouette.png",
      "sons": ["/sons/chouette.wav"],
      "credits": "CC0",
      "description": "Chante la nuit."
    }
  },
  "Mammifères": {
    "Loup": {"image": "/images/loup.png", "sons": ["/sons/loup.wav"], "credits": "", "description": ""}
  }
})";
    add("valid-two-families.json", valid);
    add("valid-with-bom.json", QByteArray("\xEF\xBB\xBF") + valid);
    add("valid-compact.json", R"({"A":{"a":{"image":"/a.png","sons":["/a.wav"],"credits":"c","description":"d"}}})");

    add("names-accents-case-non-bmp.json", R"({
  "éléphants": {"Zèbre": {"sons": ["/z.wav"]}, "zèbre": {"sons": []}, "Ábaco": {}},
  "Zoo": {"😀 sourire": {"sons": ["/😀.wav"]}, "\uFFFD": {"sons": ["/r.wav"]}},
  "zoo": {"": {"sons": [""]}}
})");

    // The same species with three sounds, with one, and as a plain string, under families out of
    // alphabetical order, so the result shows which entry was used.
    add("duplicate-species-across-families.json", R"({
  "B": {"Renard": {"image": "/b.png", "sons": ["/b1.wav", "/b2.wav", "/b3.wav"], "credits": "b", "description": "b"}},
  "A": {"Renard": {"image": "/a.png", "sons": ["/a1.wav"], "credits": "a", "description": "a"}},
  "C": {"Renard": "pas un objet", "Lynx": {"sons": ["/l.wav"]}}
})");

    // If the last of two equal keys wins, the family ends up with T alone and both entries of S
    // are gone.
    add("repeated-keys.json", R"({
  "F": {"S": {"sons": ["/first.wav"]}, "S": {"sons": ["/second.wav", "/third.wav"]}},
  "F": {"T": {"sons": []}}
})");

    // The long integer exceeds the signed 64-bit range yet fits the unsigned one, and a double
    // cannot hold it exactly. -1e-308 is smaller in size than the least normal double, about
    // 2.2e-308.
    add("numbers-and-others-in-sons.json", R"({
  "F": {"S": {"sons": [1, -0, 2.5, 1e308, -1e-308, 12345678901234567890, true, false, null,
                      {"a": 1}, [1, 2], "/ok.wav", ""]}}
})");

    add("wrong-types.json", R"({
  "string family": "x",
  "array family": [1, 2, 3],
  "number family": 7,
  "null family": null,
  "F": {
    "string species": "s",
    "array species": [],
    "sons is string": {"sons": "/a.wav"},
    "sons is object": {"sons": {"a": "/a.wav"}},
    "image is number": {"image": 5, "credits": [], "description": {}},
    "all null": {"image": null, "sons": null, "credits": null, "description": null}
  }
})");

    add("missing-members.json", R"({"F": {"S": {}, "T": {"sons": []}}, "G": {}})");
    add("paths-without-slash.json",
        R"({"F": {"S": {"image": "img.png", "sons": ["son.wav", "../up.wav", "//double.wav"]}}})");
    // Names and paths with embedded nulls, a lone high surrogate and a pair in the wrong order.
    // The raw string keeps the backslashes, so decoding is left to the parser.
    add("escapes-and-controls.json",
        R"({"F\u0000G": {"S\u0000": {"sons": ["/a\u0000b.wav", "\ud800", "\udc00\ud800"]}}, "\t\n": {"\"": {"image": "\\"}}})");

    // Texts on either side of the bound on what is shown, in characters of
    // one, two and four UTF-8 bytes (a pair of surrogates in UTF-16), with the
    // pair straddling the bound; names too.
    {
        const QByteArray bird = "\xF0\x9F\x90\xA6";
        // The lengths lie around 20000 and must follow the bound if it moves. The species name is
        // 19999 letters and two birds: 20001 characters but 20003 UTF-16 units, so a cut after
        // 20000 units would split the first bird.
        QByteArray texts = "{\"" + QByteArray(20001, 'F') + "\": {\"" + QByteArray(19999, 's') + bird + bird
                           + "\": {\"sons\": [\"/a.wav\"], \"credits\": \"" + QByteArray(20000, 'c')
                           + "\", \"description\": \"" + QByteArray("\xC3\xA9").repeated(20001) + "\"}},";
        // Here the description has exactly 20000 characters but 20001 UTF-16 units, so it shows
        // which of the two is counted.
        texts += "\"G\": {\"T\": {\"credits\": \"" + bird.repeated(20001) + "\", \"description\": \""
                 + QByteArray(19999, 'd') + bird + "\"}}}";
        add("texts-around-the-bound.json", texts);
    }

    add("top-level-array.json", R"([{"F": {"S": {"sons": ["/a.wav"]}}}])");
    add("top-level-string.json", R"("Oiseaux")");
    add("top-level-number.json", "42");
    add("top-level-null.json", "null");
    add("empty-object.json", "{}");
    add("empty-file.json", "");
    add("whitespace-only.json", " \n\t ");
    add("bom-only.json", "\xEF\xBB\xBF");
    add("truncated.json", valid.left(valid.size() / 2));
    add("trailing-garbage.json", valid + "}}]garbage");
    // Three kinds of bad UTF-8: FF and FE, which never occur in it, a lead byte C3 with nothing to
    // continue it, and a continuation byte 80 with no lead.
    add("invalid-utf8.json", "{\"F\xff\xfe\": {\"S\xc3\": {\"sons\": [\"/\x80.wav\"]}}}");

    // The parser refuses documents nested deeper than its limit; one seed on
    // each side of it, inside a species.
    for (int depth : {500, 1100}) {
        // Three objects enclose the arrays, so the nesting reaches 503 and 1103 levels. The
        // species also has a proper sound, leaving the depth as the one unusual thing.
        QByteArray deep = "{\"F\": {\"S\": {\"sons\": [\"/a.wav\"], \"x\": ";
        deep += QByteArray(depth, '[');
        deep += QByteArray(depth, ']');
        deep += "}}}";
        add(qPrintable(QStringLiteral("deep-arrays-%1.json").arg(depth)), deep);
    }
    {
        QByteArray deep;
        for (int i = 0; i < 300; ++i)
            deep += "{\"k\": ";
        deep += "1";
        deep += QByteArray(300, '}');
        add("deep-objects-300.json", deep);
    }

    {
        QByteArray many = "{";
        for (int f = 0; f < 20; ++f) {
            many += (f ? ",\"" : "\"") + QByteArray::number(f) + "\": {";
            for (int s = 0; s < 20; ++s) {
                // Since 7 and 20 share no factor, each family gets the names 0 to 19 once, out of
                // order: 0, 7, 14, 1 and so on. The 400 species thus share 20 names. The fourth, s
                // = 3, is called 1 and has three sounds.
                many += (s ? ",\"" : "\"") + QByteArray::number((s * 7) % 20) + "\": {\"sons\": [";
                for (int r = 0; r < s % 4; ++r)
                    many += (r ? ",\"/" : "\"/") + QByteArray::number(r) + ".wav\"";
                many += "]}";
            }
            many += "}";
        }
        many += "}";
        add("many-families-shared-names.json", many);
    }
    return seeds;
}

// ---------------------------------------------------------------------------
// Sample buffers: a 32-bit little-endian channel count, then the bytes.

QByteArray buffer(qint32 channels, const QByteArray& bytes)
{
    uchar raw[4];
    // Writes the count in the same byte order on every host: 2 becomes 02 00 00 00 and -1 becomes
    // FF FF FF FF.
    qToLittleEndian(channels, raw);
    // The explicit length keeps the zero bytes of the count, which would otherwise end the string
    // after its first byte.
    return QByteArray(reinterpret_cast<const char*>(raw), 4) + bytes;
}

QVector<FuzzSeed> makeSampleBuffers()
{
    QVector<FuzzSeed> seeds;
    auto add = [&seeds](const char* name, const QByteArray& bytes) {
        seeds.append({QString::fromLatin1(name), bytes});
    };
    add("mono-empty.bin", buffer(1, {}));
    add("stereo-empty.bin", buffer(2, {}));
    // The samples are -32768 and 32767, the ends of the 16-bit range; negating the first overflows
    // 16 bits.
    add("mono-min-max.bin", buffer(1, QByteArray("\x00\x80\xff\x7f", 4)));
    // Two frames, (16384, -16384) and (-16384, 16384): averaging the channels would give silence,
    // while the first channel alone does not.
    add("stereo-first-channel.bin", buffer(2, QByteArray("\x00\x40\x00\xc0\x00\xc0\x00\x40", 8)));
    // One whole sample, 0x1234, and half of another.
    add("mono-three-bytes.bin", buffer(1, QByteArray("\x34\x12\x56", 3)));
    add("mono-ramp.bin", buffer(1, frames(256, 1)));
    add("six-channels.bin", buffer(6, frames(20, 6)));
    add("channels-0.bin", buffer(0, frames(8, 1)));
    add("channels-minus-1.bin", buffer(-1, frames(8, 1)));
    add("channels-int-min.bin", buffer(std::numeric_limits<qint32>::min(), frames(8, 1)));
    add("channels-65535.bin", buffer(0xFFFF, frames(16, 1)));
    add("channels-2000-two-frames.bin", buffer(2000, frames(2, 2000)));
    // The low 16 bits of 0x10000 are 0, and those of the largest 32-bit integer are 65535, so a
    // count narrowed to 16 bits turns into an extreme one.
    add("channels-65536-folds-to-0.bin", buffer(0x10000, frames(8, 1)));
    add("channels-int-max-folds.bin", buffer(std::numeric_limits<qint32>::max(), frames(8, 1)));
    // Bypasses buffer() so that the input ends halfway through the 4-byte count.
    add("short-header.bin", QByteArray("\x01\x00", 2));
    return seeds;
}

// ---------------------------------------------------------------------------
// Pictures: small honest ones of every format the reader weighs, and ones
// whose headers lie just past its limits.

QByteArray encoded(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A format that Qt cannot write gives an empty array instead of stopping the program; its seed
    // is still added, with no bytes.
    return writer.write(image) ? buffer.data() : QByteArray();
}

QVector<FuzzSeed> makePictures()
{
    QVector<FuzzSeed> seeds;
    auto add = [&seeds](const QString& name, const QByteArray& bytes) { seeds.append({name, bytes}); };
    const QImage small = PictureFixtures::bands(QSize(12, 10), Qt::darkGreen, Qt::yellow);
    const QByteArray png = encoded(small, "png");
    add(QStringLiteral("small.png"), png);
    add(QStringLiteral("small.jpg"), PictureFixtures::jpeg(small, false));
    add(QStringLiteral("small-progressive.jpg"), PictureFixtures::jpeg(small, true));
    // Exif orientation 6 asks for a quarter turn, so this 12x10 picture is shown as 10x12.
    add(QStringLiteral("turned-6.jpg"), PictureFixtures::withOrientation(PictureFixtures::jpeg(small, false), 6));
    // The header announces 4 million pixels over the data of a 12x10 picture, so the declared
    // size, not the file size, is what a reader must weigh. The next seed does the same with 81
    // million.
    add(QStringLiteral("progressive-says-2000x2000.jpg"),
        PictureFixtures::withDeclaredSize(PictureFixtures::jpeg(small, true), QSize(2000, 2000)));
    add(QStringLiteral("says-9000x9000.jpg"),
        PictureFixtures::withDeclaredSize(PictureFixtures::jpeg(small, false), QSize(9000, 9000)));
    add(QStringLiteral("small.bmp"), encoded(small, "bmp"));
    add(QStringLiteral("small.ppm"), encoded(small, "ppm"));
    add(QStringLiteral("small.pgm"), encoded(small.convertToFormat(QImage::Format_Grayscale8), "pgm"));
    add(QStringLiteral("small.ico"), encoded(small, "ico"));
    add(QStringLiteral("icon-around-png.ico"), PictureFixtures::icon(png, QSize(16, 16)));
    add(QStringLiteral("gif-1x1.gif"), PictureFixtures::gif(QSize(1, 1), QSize(1, 1)));
    add(QStringLiteral("gif-screen-1100x1000.gif"), PictureFixtures::gif(QSize(1100, 1000), QSize(1, 1)));
    // 1001x1000 is 1,001,000 pixels, one column past a million, while the 1000x1000 canvas below
    // is exactly a million.
    add(QStringLiteral("bmp-says-1001x1000.bmp"), PictureFixtures::bmpHeader(QSize(1001, 1000)));
    add(QStringLiteral("webp-lossy-says-1001x1000.webp"), PictureFixtures::webpHeader("VP8 ", QSize(1001, 1000)));
    add(QStringLiteral("webp-lossless-8x8.webp"), PictureFixtures::webpHeader("VP8L", QSize(8, 8)));
    add(QStringLiteral("webp-canvas-1000x1000.webp"), PictureFixtures::webpHeader("VP8X", QSize(1000, 1000)));
    add(QStringLiteral("ppm-says-1001x1000.ppm"), PictureFixtures::ppmHeader(QSize(1001, 1000)));
    add(QStringLiteral("drawing.svg"), PictureFixtures::svg());
    return seeds;
}

} // namespace

namespace FuzzSeeds {

// A name added here also needs a branch in forTarget(), or it gets no seeds; a branch in
// dictionary() is optional, as fuzz_track shows.
QStringList targets()
{
    return {QStringLiteral("fuzz_wavfile"), QStringLiteral("fuzz_sounddecoder"), QStringLiteral("fuzz_catalogue"),
            QStringLiteral("fuzz_track"), QStringLiteral("fuzz_picture")};
}

QVector<FuzzSeed> forTarget(const QString& target)
{
    if (target == QLatin1String("fuzz_wavfile"))
        return wavFiles();
    if (target == QLatin1String("fuzz_sounddecoder"))
        return soundFiles();
    if (target == QLatin1String("fuzz_catalogue"))
        return catalogues();
    if (target == QLatin1String("fuzz_track"))
        return sampleBuffers();
    if (target == QLatin1String("fuzz_picture"))
        return pictures();
    return {};
}

QByteArray dictionary(const QString& target)
{
    QList<QByteArray> tokens;
    if (target == QLatin1String("fuzz_wavfile")) {
        // Tokens with zero bytes need an explicit length, or they would end at the first zero. The
        // numbers come in both byte orders where RIFX needs it: 16 is 10 00 00 00 or 00 00 00 10.
        tokens = {"RIFF",
                  "RIFX",
                  "WAVE",
                  "fmt ",
                  "data",
                  "LIST",
                  "fact",
                  QByteArray("\x10\0\0\0", 4),
                  QByteArray("\x12\0\0\0", 4),
                  QByteArray("\0\0\0\x10", 4),
                  QByteArray("\x01\0", 2),
                  QByteArray("\0\x01", 2),
                  QByteArray("\xfe\xff", 2),
                  QByteArray("\x40\x1f\0\0", 4)};
    } else if (target == QLatin1String("fuzz_sounddecoder")) {
        tokens = {"fLaC",
                  QByteArray("\0\0\0\x22", 4),
                  QByteArray("\xff\xf8", 2),
                  "OggS",
                  "\x01vorbis",
                  "OpusHead",
                  "OpusTags",
                  "ID3",
                  QByteArray("\xff\xfb", 2),
                  "Xing",
                  "Info",
                  "FORM",
                  "AIFF",
                  "AIFC",
                  "COMM",
                  "SSND",
                  "caff",
                  "desc",
                  "RF64",
                  "ds64",
                  "riff",
                  "WAVE",
                  "fmt ",
                  "data",
                  QByteArray("\x03\0", 2),
                  QByteArray("\xfe\xff", 2)};
    } else if (target == QLatin1String("fuzz_catalogue")) {
        tokens = {"{",
                  "}",
                  "[",
                  "]",
                  ":",
                  ",",
                  "\"",
                  "\"sons\"",
                  "\"image\"",
                  "\"credits\"",
                  "\"description\"",
                  "true",
                  "false",
                  "null",
                  "-0",
                  "1e308",
                  "\\u",
                  "\\ud83d\\ude00",
                  "\xEF\xBB\xBF",
                  "\xC3\xA9",
                  "\"/sons/a.wav\""};
    } else if (target == QLatin1String("fuzz_picture")) {
        tokens = {QByteArray("\x89PNG\r\n\x1a\n", 8),
                  "IHDR",
                  "IDAT",
                  "IEND",
                  QByteArray("\xff\xd8\xff", 3),
                  QByteArray("\xff\xc0", 2),
                  QByteArray("\xff\xc2", 2),
                  QByteArray("\xff\xda", 2),
                  QByteArray("\xff\xe1", 2),
                  QByteArray("Exif\0\0", 6),
                  "GIF89a",
                  QByteArray("\x21\xf9", 2),
                  QByteArray("\x2c", 1),
                  "BM",
                  QByteArray("\0\0\1\0\1\0", 6),
                  "RIFF",
                  "WEBP",
                  "VP8 ",
                  "VP8L",
                  "VP8X",
                  "P6\n",
                  QByteArray("\xff\xff", 2),
                  QByteArray("\0\0\x7f\xff", 4)};
    } else {
        return {};
    }
    QByteArray out;
    int index = 0;
    for (const QByteArray& token : tokens) {
        out += "token" + QByteArray::number(index++) + "=\"";
        for (const char c : token) {
            const uchar u = uchar(c);
            // The cast to unsigned matters: where char is signed, 0x89 would be negative. Quotes
            // and backslashes are written as hex too, so a token cannot end its entry early; a
            // lone quote becomes \x22.
            if (u < 0x20 || u >= 0x7f || c == '"' || c == '\\')
                out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
            else
                out += c;
        }
        out += "\"\n";
    }
    return out;
}

// This and the four functions below give the file-local builders a public name, so that one kind
// of seed can be had without a target name.
QVector<FuzzSeed> wavFiles()
{
    return makeWavFiles();
}

QVector<FuzzSeed> soundFiles()
{
    return makeSoundFiles();
}

QVector<FuzzSeed> catalogues()
{
    return makeCatalogues();
}

QVector<FuzzSeed> pictures()
{
    return makePictures();
}

QVector<FuzzSeed> sampleBuffers()
{
    return makeSampleBuffers();
}

} // namespace FuzzSeeds
