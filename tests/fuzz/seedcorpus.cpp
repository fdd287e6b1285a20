#include "seedcorpus.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

// ---------------------------------------------------------------------------
// WAV files

struct WavHeader
{
    QByteArray chunkId = "RIFF";
    QByteArray formType = "WAVE";
    quint32 fmtSize = 16;
    quint16 formatCode = 1;
    quint16 channels = 1;
    quint32 sampleRate = 8000;
    quint16 bitsPerSample = 16;
    // Written after the 16 standard bytes when fmtSize is more than 16: the
    // extension size field and then the extension bytes.
    quint16 extensionSize = 0;
    QByteArray extension;
    // A chunk placed between the RIFF header and the format chunk.
    QByteArray chunkBeforeFmt;
    // A chunk placed between the format chunk and the data chunk.
    QByteArray chunkAfterFmt;
    QByteArray samples;
};

class Writer
{
public:
    explicit Writer(bool bigEndian) : bigEndian(bigEndian) {}

    void u16(quint16 value)
    {
        uchar raw[2];
        if (bigEndian)
            qToBigEndian(value, raw);
        else
            qToLittleEndian(value, raw);
        bytes.append(reinterpret_cast<const char*>(raw), 2);
    }
    void u32(quint32 value)
    {
        uchar raw[4];
        if (bigEndian)
            qToBigEndian(value, raw);
        else
            qToLittleEndian(value, raw);
        bytes.append(reinterpret_cast<const char*>(raw), 4);
    }
    void raw(const QByteArray& value) { bytes.append(value); }

    QByteArray bytes;

private:
    bool bigEndian;
};

QByteArray chunk(const QByteArray& id, const QByteArray& body, bool bigEndian = false)
{
    Writer w(bigEndian);
    w.raw(id);
    w.u32(quint32(body.size()));
    w.raw(body);
    return w.bytes;
}

QByteArray wav(const WavHeader& h)
{
    const bool bigEndian = h.chunkId == "RIFX";
    Writer w(bigEndian);
    const quint16 blockAlign = quint16(h.channels * ((h.bitsPerSample + 7) / 8));
    w.raw(h.chunkId);
    w.u32(0); // patched below
    w.raw(h.formType);
    w.raw(h.chunkBeforeFmt);
    w.raw("fmt ");
    w.u32(h.fmtSize);
    w.u16(h.formatCode);
    w.u16(h.channels);
    w.u32(h.sampleRate);
    w.u32(h.sampleRate * blockAlign);
    w.u16(blockAlign);
    w.u16(h.bitsPerSample);
    if (h.fmtSize > 16) {
        w.u16(h.extensionSize);
        w.raw(h.extension);
    }
    w.raw(h.chunkAfterFmt);
    w.raw("data");
    w.u32(quint32(h.samples.size()));
    w.raw(h.samples);

    QByteArray out = w.bytes;
    Writer size(bigEndian);
    size.u32(quint32(out.size() - 8));
    out.replace(4, 4, size.bytes);
    return out;
}

// A short ramp of 16-bit little-endian frames, every channel a different value.
QByteArray frames(int count, int channels, int bytesPerSample = 2)
{
    QByteArray out;
    for (int k = 0; k < count; ++k) {
        for (int c = 0; c < channels; ++c) {
            const int value = (k * 1103 + c * 7919) & 0xFFFF;
            for (int b = 0; b < bytesPerSample; ++b)
                out.append(char((value >> (8 * (b % 2))) & 0xFF));
        }
    }
    return out;
}

QVector<FuzzSeed> makeWavFiles()
{
    QVector<FuzzSeed> seeds;
    auto add = [&seeds](const char* name, const QByteArray& bytes) {
        seeds.append({QString::fromLatin1(name), bytes});
    };

    WavHeader mono;
    mono.samples = frames(64, 1);
    add("canonical-mono-8000hz-16bit.wav", wav(mono));

    WavHeader stereo;
    stereo.channels = 2;
    stereo.sampleRate = 22050;
    stereo.samples = frames(48, 2);
    add("canonical-stereo-22050hz-16bit.wav", wav(stereo));

    WavHeader headerOnly;
    add("header-only-44-bytes.wav", wav(headerOnly));

    WavHeader odd = mono;
    odd.samples = frames(5, 1) + QByteArray(1, '\x7f');
    add("mono-odd-trailing-byte.wav", wav(odd));

    WavHeader fmt18 = mono;
    fmt18.fmtSize = 18;
    fmt18.extensionSize = 0;
    add("fmt18-extension0.wav", wav(fmt18));

    WavHeader fmt22 = mono;
    fmt22.fmtSize = 22;
    fmt22.extensionSize = 4;
    fmt22.extension = QByteArray("\x01\x02\x03\x04", 4);
    add("fmt22-extension4.wav", wav(fmt22));

    // The extension size, not the chunk size, sets what is skipped.
    WavHeader mismatch = mono;
    mismatch.fmtSize = 18;
    mismatch.extensionSize = 6;
    mismatch.extension = QByteArray(6, '\0');
    add("fmt18-extension6-mismatch.wav", wav(mismatch));

    WavHeader hugeExtension = mono;
    hugeExtension.fmtSize = 18;
    hugeExtension.extensionSize = 0xFFFF;
    hugeExtension.extension = QByteArray(16, '\x55');
    hugeExtension.samples.clear();
    add("fmt18-extension65535-cut-off.wav", wav(hugeExtension));

    WavHeader rifx;
    rifx.chunkId = "RIFX";
    rifx.samples = frames(32, 1);
    add("rifx-mono-8000hz-16bit.wav", wav(rifx));

    WavHeader rifx22 = rifx;
    rifx22.fmtSize = 22;
    rifx22.extensionSize = 4;
    rifx22.extension = QByteArray(4, '\0');
    add("rifx-fmt22-extension4.wav", wav(rifx22));

    WavHeader notWave = mono;
    notWave.formType = "AVI ";
    add("form-type-not-wave.wav", wav(notWave));

    WavHeader listBefore = mono;
    listBefore.chunkBeforeFmt = chunk("LIST", QByteArray("INFOISFT\x06\0\0\0korimo", 18));
    add("list-before-fmt.wav", wav(listBefore));

    WavHeader listAfter = mono;
    listAfter.chunkAfterFmt = chunk("LIST", QByteArray("INFOICMT\x04\0\0\0test", 16));
    add("list-after-fmt.wav", wav(listAfter));

    for (quint16 code : {quint16(0), quint16(2), quint16(3), quint16(0xFFFE)}) {
        WavHeader h = mono;
        h.formatCode = code;
        if (code == 3)
            h.bitsPerSample = 32;
        if (code == 0xFFFE) {
            h.fmtSize = 40;
            h.extensionSize = 22;
            h.extension = QByteArray(22, '\0');
        }
        add(qPrintable(QStringLiteral("format-code-%1.wav").arg(code)), wav(h));
    }

    for (quint16 bits : {quint16(8), quint16(24), quint16(32), quint16(0), quint16(0xFFFF)}) {
        WavHeader h = mono;
        h.bitsPerSample = bits;
        h.samples = frames(16, 1, bits >= 8 && bits <= 32 ? bits / 8 : 2);
        add(qPrintable(QStringLiteral("mono-%1bit.wav").arg(bits)), wav(h));
    }

    WavHeader noChannels = mono;
    noChannels.channels = 0;
    add("channels-0.wav", wav(noChannels));

    WavHeader manyChannels = mono;
    manyChannels.channels = 0xFFFF;
    manyChannels.samples = frames(2, 3);
    add("channels-65535.wav", wav(manyChannels));

    WavHeader sixChannels = mono;
    sixChannels.channels = 6;
    sixChannels.sampleRate = 48000;
    sixChannels.samples = frames(10, 6);
    add("channels-6-48000hz.wav", wav(sixChannels));

    WavHeader noRate = mono;
    noRate.sampleRate = 0;
    add("rate-0.wav", wav(noRate));

    WavHeader maxRate = mono;
    maxRate.sampleRate = 0xFFFFFFFFu;
    add("rate-4294967295.wav", wav(maxRate));

    const QByteArray canonical = wav(mono);
    add("empty.wav", QByteArray());
    add("truncated-35-bytes.wav", canonical.left(35));
    add("truncated-36-bytes.wav", canonical.left(36));
    add("truncated-in-data-header.wav", canonical.left(40));
    add("truncated-43-bytes.wav", canonical.left(43));
    add("fmt18-truncated-37-bytes.wav", wav(fmt18).left(37));
    add("fmt22-truncated-in-extension.wav", wav(fmt22).left(40));
    add("riff-magic-only.wav", QByteArray("RIFF"));
    QByteArray wrongMagic = canonical;
    wrongMagic.replace(0, 4, "RIFY");
    add("wrong-magic.wav", wrongMagic);
    QByteArray wrongFmt = canonical;
    wrongFmt.replace(12, 4, "fmt\0");
    add("wrong-fmt-id.wav", wrongFmt);
    return seeds;
}

// ---------------------------------------------------------------------------
// Catalogues

QVector<FuzzSeed> makeCatalogues()
{
    QVector<FuzzSeed> seeds;
    auto add = [&seeds](const char* name, const QByteArray& bytes) {
        seeds.append({QString::fromLatin1(name), bytes});
    };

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
    add("valid-compact.json",
        R"({"A":{"a":{"image":"/a.png","sons":["/a.wav"],"credits":"c","description":"d"}}})");

    add("names-accents-case-non-bmp.json", R"({
  "éléphants": {"Zèbre": {"sons": ["/z.wav"]}, "zèbre": {"sons": []}, "Ábaco": {}},
  "Zoo": {"😀 sourire": {"sons": ["/😀.wav"]}, "\uFFFD": {"sons": ["/r.wav"]}},
  "zoo": {"": {"sons": [""]}}
})");

    add("duplicate-species-across-families.json", R"({
  "B": {"Renard": {"image": "/b.png", "sons": ["/b1.wav", "/b2.wav", "/b3.wav"], "credits": "b", "description": "b"}},
  "A": {"Renard": {"image": "/a.png", "sons": ["/a1.wav"], "credits": "a", "description": "a"}},
  "C": {"Renard": "pas un objet", "Lynx": {"sons": ["/l.wav"]}}
})");

    add("repeated-keys.json", R"({
  "F": {"S": {"sons": ["/first.wav"]}, "S": {"sons": ["/second.wav", "/third.wav"]}},
  "F": {"T": {"sons": []}}
})");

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
    add("paths-without-slash.json", R"({"F": {"S": {"image": "img.png", "sons": ["son.wav", "../up.wav", "//double.wav"]}}})");
    add("escapes-and-controls.json",
        R"({"F\u0000G": {"S\u0000": {"sons": ["/a\u0000b.wav", "\ud800", "\udc00\ud800"]}}, "\t\n": {"\"": {"image": "\\"}}})");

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
    add("invalid-utf8.json", "{\"F\xff\xfe\": {\"S\xc3\": {\"sons\": [\"/\x80.wav\"]}}}");

    // The parser refuses documents nested deeper than its limit; one seed on
    // each side of it, inside a species.
    for (int depth : {500, 1100}) {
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
    qToLittleEndian(channels, raw);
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
    add("mono-min-max.bin", buffer(1, QByteArray("\x00\x80\xff\x7f", 4)));
    add("stereo-first-channel.bin", buffer(2, QByteArray("\x00\x40\x00\xc0\x00\xc0\x00\x40", 8)));
    add("mono-three-bytes.bin", buffer(1, QByteArray("\x34\x12\x56", 3)));
    add("mono-ramp.bin", buffer(1, frames(256, 1)));
    add("six-channels.bin", buffer(6, frames(20, 6)));
    add("channels-0.bin", buffer(0, frames(8, 1)));
    add("channels-minus-1.bin", buffer(-1, frames(8, 1)));
    add("channels-int-min.bin", buffer(std::numeric_limits<qint32>::min(), frames(8, 1)));
    add("channels-65535.bin", buffer(0xFFFF, frames(16, 1)));
    add("channels-2000-two-frames.bin", buffer(2000, frames(2, 2000)));
    add("channels-65536-folds-to-0.bin", buffer(0x10000, frames(8, 1)));
    add("channels-int-max-folds.bin", buffer(std::numeric_limits<qint32>::max(), frames(8, 1)));
    add("short-header.bin", QByteArray("\x01\x00", 2));
    return seeds;
}

} // namespace

namespace FuzzSeeds {

QStringList targets()
{
    return {QStringLiteral("fuzz_wavfile"), QStringLiteral("fuzz_catalogue"),
            QStringLiteral("fuzz_track")};
}

QVector<FuzzSeed> forTarget(const QString& target)
{
    if (target == QLatin1String("fuzz_wavfile"))
        return wavFiles();
    if (target == QLatin1String("fuzz_catalogue"))
        return catalogues();
    if (target == QLatin1String("fuzz_track"))
        return sampleBuffers();
    return {};
}

QByteArray dictionary(const QString& target)
{
    QList<QByteArray> tokens;
    if (target == QLatin1String("fuzz_wavfile")) {
        tokens = {"RIFF", "RIFX", "WAVE", "fmt ", "data", "LIST", "fact",
                  QByteArray("\x10\0\0\0", 4), QByteArray("\x12\0\0\0", 4),
                  QByteArray("\0\0\0\x10", 4), QByteArray("\x01\0", 2), QByteArray("\0\x01", 2),
                  QByteArray("\xfe\xff", 2), QByteArray("\x40\x1f\0\0", 4)};
    } else if (target == QLatin1String("fuzz_catalogue")) {
        tokens = {"{", "}", "[", "]", ":", ",", "\"", "\"sons\"", "\"image\"", "\"credits\"",
                  "\"description\"", "true", "false", "null", "-0", "1e308", "\\u", "\\ud83d\\ude00",
                  "\xEF\xBB\xBF", "\xC3\xA9", "\"/sons/a.wav\""};
    } else {
        return {};
    }
    QByteArray out;
    int index = 0;
    for (const QByteArray& token : tokens) {
        out += "token" + QByteArray::number(index++) + "=\"";
        for (const char c : token) {
            const uchar u = uchar(c);
            if (u < 0x20 || u >= 0x7f || c == '"' || c == '\\')
                out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
            else
                out += c;
        }
        out += "\"\n";
    }
    return out;
}

QVector<FuzzSeed> wavFiles()
{
    return makeWavFiles();
}

QVector<FuzzSeed> catalogues()
{
    return makeCatalogues();
}

QVector<FuzzSeed> sampleBuffers()
{
    return makeSampleBuffers();
}

} // namespace FuzzSeeds
