// Fuzzes the picture reader's judgement of headers that lie, and the decoders
// it lets through: every input it accepts is decoded as the menu would decode
// it. The limits are small (a million pixels decoded whole, 16 MiB of decoder
// buffers), so that a judgement that lets a decoder allocate more than it
// announced shows as an allocation far above them: tools/fuzz.sh runs this
// target with a malloc limit of 64 MiB.
//
// The input is the whole file, read under a name that says nothing of its format.

#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/fuzzinputfile.h"

#include "picture/picturereader.h"

#include <QImage>
#include <QSize>

namespace {

constexpr qint64 wholeLimit = 1000000;
const QSize bounds(64, 48);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeFuzzInput(QStringLiteral("picture"), data, size);
    PictureReader reader(path, wholeLimit);
    if (!reader.isReadable()) {
        KORIMO_FUZZ_CHECK(!reader.refusal().isEmpty());
        KORIMO_FUZZ_CHECK(!reader.isHuge());
        KORIMO_FUZZ_CHECK(reader.read(bounds).isNull());
        return 0;
    }
    KORIMO_FUZZ_CHECK(reader.refusal().isEmpty() && !reader.isDamaged());
    const QSize declared = reader.declaredSize();
    KORIMO_FUZZ_CHECK(!declared.isEmpty());
    KORIMO_FUZZ_CHECK(reader.isHuge() == (qint64(declared.width()) * declared.height() > wholeLimit));

    const QImage image = reader.read(bounds);
    if (!image.isNull()) {
        // Never larger than asked, nor than the picture.
        KORIMO_FUZZ_CHECK(image.width() <= bounds.width() && image.height() <= bounds.height());
        KORIMO_FUZZ_CHECK(image.width() <= declared.width() && image.height() <= declared.height());
    }
    return 0;
}
