// The spectrogram's level scale against the same expression over std::log: a
// relative 1e-12 everywhere, exact where the level is 0 or infinite, at every
// position of the vector loop (its lanes and its scalar tail).

#include "analysis/levelscale.h"

#include <QtTest>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

double expectedLevel(std::complex<double> bin)
{
    const double re = bin.real();
    const double im = bin.imag();
    return 20.0 * std::log(1e6 * (im * im + re * re));
}

// Empty when every level is within tolerance of the std::log expression, else
// the first that is not.
QString firstMismatch(const std::vector<std::complex<double>>& bins)
{
    std::vector<double> levels(bins.size() + 1, 12345.0);
    LevelScale::fromSpectrum(bins.data(), int(bins.size()), levels.data());
    if (levels.back() != 12345.0)
        return QStringLiteral("a level was written past the last bin");
    for (size_t k = 0; k < bins.size(); ++k) {
        const double expected = expectedLevel(bins[k]);
        const double actual = levels[k];
        const bool exact = expected == 0 || std::isinf(expected);
        const bool same = std::isnan(expected) ? std::isnan(actual)
                          : exact              ? actual == expected
                                               : std::abs(actual - expected) <= 1e-12 * std::abs(expected);
        if (!same) {
            return QStringLiteral("bin %1 (%2, %3): %4 where %5 was expected")
                .arg(k)
                .arg(bins[k].real(), 0, 'g', 17)
                .arg(bins[k].imag(), 0, 'g', 17)
                .arg(actual, 0, 'g', 17)
                .arg(expected, 0, 'g', 17);
        }
    }
    return QString();
}

} // namespace

class TestLevelScale : public QObject
{
    Q_OBJECT

private slots:
    void oneBinAtEveryPosition_data();
    void oneBinAtEveryPosition();
    void nearLevelZero();
    void randomPowersOverTheWholeRange();
    void emptySpectrumWritesNothing();
};

void TestLevelScale::oneBinAtEveryPosition_data()
{
    QTest::addColumn<double>("re");
    QTest::addColumn<double>("im");

    const double denormMin = std::numeric_limits<double>::denorm_min();
    const double normMin = std::numeric_limits<double>::min();
    QTest::newRow("silent bin: -inf") << 0.0 << 0.0;
    QTest::newRow("negative zeros") << -0.0 << -0.0;
    QTest::newRow("power underflows to zero") << denormMin << denormMin;
    QTest::newRow("subnormal power") << 1e-160 << 0.0;
    QTest::newRow("smallest normal power") << std::sqrt(normMin) << 0.0;
    QTest::newRow("imaginary part only") << 0.0 << 3.5e-4;
    QTest::newRow("a unit bin") << 1.0 << 0.0;
    QTest::newRow("both parts negative") << -123.25 << -0.5;
    QTest::newRow("a full-scale 16-bit frame's peak") << 3.6e7 << -1.2e7;
    QTest::newRow("very large") << 1e150 << 1e150;
    QTest::newRow("power overflows to infinity") << 1e200 << 0.0;
    QTest::newRow("infinite part") << std::numeric_limits<double>::infinity() << 1.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0;
}

void TestLevelScale::oneBinAtEveryPosition()
{
    QFETCH(double, re);
    QFETCH(double, im);

    // 37 bins: past any vector width, and not a multiple of one, so that the
    // loop's tail is reached too. The others hold ordinary values.
    std::vector<std::complex<double>> bins(37);
    for (size_t k = 0; k < bins.size(); ++k)
        bins[k] = std::complex<double>(1.0 + double(k), -0.25 * double(k));
    for (size_t position = 0; position < bins.size(); ++position) {
        std::vector<std::complex<double>> placed = bins;
        placed[position] = std::complex<double>(re, im);
        const QString mismatch = firstMismatch(placed);
        QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("at position %1: ").arg(position) + mismatch));
    }
}

// 10^6 p close to 1, where the level crosses 0 and a relative error shows most.
void TestLevelScale::nearLevelZero()
{
    std::vector<std::complex<double>> bins;
    double re = 1e-3;
    for (int step = 0; step < 200; ++step)
        re = std::nextafter(re, 0.0);
    for (int step = 0; step < 400; ++step) {
        bins.emplace_back(re, 0.0);
        re = std::nextafter(re, 1.0);
    }
    for (double offset = -1e-6; offset <= 1e-6; offset += 1e-9)
        bins.emplace_back(1e-3 * (1.0 + offset), 1e-7);
    const QString mismatch = firstMismatch(bins);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// Parts of random sign with exponents from 2^-540 to 2^540: powers from the
// smallest subnormal up to overflow.
void TestLevelScale::randomPowersOverTheWholeRange()
{
    std::mt19937_64 generator(20261231u);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-540, 540);
    std::vector<std::complex<double>> bins(1 << 20);
    for (std::complex<double>& bin : bins)
        bin = std::complex<double>(std::ldexp(mantissa(generator), exponent(generator)),
                                   std::ldexp(mantissa(generator), exponent(generator)));
    const QString mismatch = firstMismatch(bins);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestLevelScale::emptySpectrumWritesNothing()
{
    double level = 12345.0;
    const std::complex<double> bin(1.0, 0.0);
    LevelScale::fromSpectrum(&bin, 0, &level);
    QCOMPARE(level, 12345.0);
}

QTEST_APPLESS_MAIN(TestLevelScale)
#include "tst_levelscale.moc"
