#include "plots/waveformgraph.h"

#include "base/parallelruns.h"
#include "plots/libraryinternals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Fewer points than this are sampled on the calling thread alone: starting
// threads would cost more than they save.
constexpr qint64 leastPointsPerRun = 1 << 18;

// The library's adaptive sampling as a machine that takes the points one by
// one. Points fall into pixel intervals; each interval of two or more points
// leaves its first value, its lowest and highest, and its last (the first and
// last only where a neighbour is far off), a lone point itself. What it holds
// when a point opens an interval depends on that point's index alone (on a
// linear axis, with the one-pixel width taken once for the whole pass), which
// is what lets runs that start at different points agree from the first
// interval start they share.
class Sampler
{
public:
    Sampler(const QCPGraphData* points, const QCPAxis* keyAxis, double keyEpsilon, int reversedRound)
        : points(points)
        , keyAxis(keyAxis)
        , keyEpsilon(keyEpsilon)
        , reversedRound(reversedRound)
    {
    }

    // Index `i` opens an interval, as the pass's first point does when i is 0.
    void open(qint64 i)
    {
        minValue = points[i].value;
        maxValue = points[i].value;
        intervalFirst = i;
        intervalStartKey = startKeyOf(points[i].key);
        lastIntervalEndKey = i == 0 ? intervalStartKey : points[i - 1].key;
        intervalCount = 1;
    }

    // Takes point i (after the one that opened the current interval); true
    // when it opened a new interval, after the last one was written to `out`.
    bool take(qint64 i, QVector<QCPGraphData>& out)
    {
        const QCPGraphData& point = points[i];
        if (point.key < intervalStartKey + keyEpsilon) {
            if (point.value < minValue)
                minValue = point.value;
            else if (point.value > maxValue)
                maxValue = point.value;
            ++intervalCount;
            return false;
        }
        writeInterval(out, &point, i);
        open(i);
        return true;
    }

    // Writes the interval still open when the points end.
    void finish(QVector<QCPGraphData>& out) const { writeInterval(out, nullptr, 0); }

    double startKeyOf(double key) const
    {
        return keyAxis->pixelToCoord(int(keyAxis->coordToPixel(key) + reversedRound));
    }

private:
    // What the open interval leaves, ended by point `next` (index i), or by
    // the end of the points when there is none.
    void writeInterval(QVector<QCPGraphData>& out, const QCPGraphData* next, qint64 i) const
    {
        if (intervalCount < 2) {
            out.append(points[intervalFirst]);
            return;
        }
        if (lastIntervalEndKey < intervalStartKey - keyEpsilon)
            out.append(QCPGraphData(intervalStartKey + keyEpsilon * 0.2, points[intervalFirst].value));
        out.append(QCPGraphData(intervalStartKey + keyEpsilon * 0.25, minValue));
        out.append(QCPGraphData(intervalStartKey + keyEpsilon * 0.75, maxValue));
        if (next && next->key > intervalStartKey + keyEpsilon * 2)
            out.append(QCPGraphData(intervalStartKey + keyEpsilon * 0.8, points[i - 1].value));
    }

    const QCPGraphData* points = nullptr;
    const QCPAxis* keyAxis = nullptr;
    double keyEpsilon = 0;
    int reversedRound = 0;

    double minValue = 0;
    double maxValue = 0;
    qint64 intervalFirst = 0;
    double intervalStartKey = 0;
    double lastIntervalEndKey = 0;
    int intervalCount = 1;
};

// One run of the pass: its points from `first` on, as if `first` opened an
// interval, the intervals it opened (their first index and how much of `out`
// was written before them), and its machine as it stood at the run's end.
struct Run
{
    qint64 first = 0;
    qint64 last = 0;
    QVector<QCPGraphData> out;
    std::vector<qint64> opened;
    std::vector<int> writtenBefore;
};

} // namespace

WaveformGraph::WaveformGraph(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPGraph(keyAxis, valueAxis)
{
}

void WaveformGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                         const QCPGraphDataContainer::const_iterator& begin,
                                         const QCPGraphDataContainer::const_iterator& end) const
{
    const QCPAxis* keyAxis = mKeyAxis.data();
    const qint64 count = end - begin;
    const int runCount = int(std::min<qint64>(ParallelRuns::threads(), count / leastPointsPerRun));
    // Everything but a long pass of adaptive sampling on a linear time axis
    // (where one pixel is one width of time throughout) is the library's.
    if (!lineData || !keyAxis || !mValueAxis || !mAdaptiveSampling || keyAxis->scaleType() != QCPAxis::stLinear
        || runCount < 2) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    const QCPGraphData* points = &*begin;
    // Fewer than two points a pixel are drawn one to one.
    const double keyPixelSpan = qAbs(keyAxis->coordToPixel(points[0].key)
                                     - keyAxis->coordToPixel(points[count - 1].key));
    if (!(2 * keyPixelSpan + 2 < double(std::numeric_limits<int>::max())) || count < qint64(2 * keyPixelSpan + 2)) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }

    const int reversedFactor = keyAxis->pixelOrientation();
    const int reversedRound = reversedFactor == -1 ? 1 : 0;
    const double firstStartKey = keyAxis->pixelToCoord(int(keyAxis->coordToPixel(points[0].key) + reversedRound));
    const double keyEpsilon = qAbs(
        firstStartKey - keyAxis->pixelToCoord(keyAxis->coordToPixel(firstStartKey) + 1.0 * reversedFactor));

    std::vector<Run> runs(static_cast<std::size_t>(runCount));
    std::vector<Sampler> samplers(static_cast<std::size_t>(runCount),
                                  Sampler(points, keyAxis, keyEpsilon, reversedRound));
    for (int r = 0; r < runCount; ++r) {
        runs[std::size_t(r)].first = count * r / runCount;
        runs[std::size_t(r)].last = count * (r + 1) / runCount;
    }
    ParallelRuns::run(runCount, 1, [&](qint64 firstRun, qint64 lastRun) {
        for (qint64 r = firstRun; r < lastRun; ++r) {
            Run& run = runs[std::size_t(r)];
            Sampler& sampler = samplers[std::size_t(r)];
            sampler.open(run.first);
            run.opened.push_back(run.first);
            run.writtenBefore.push_back(0);
            for (qint64 i = run.first + 1; i < run.last; ++i) {
                if (sampler.take(i, run.out)) {
                    run.opened.push_back(i);
                    run.writtenBefore.push_back(run.out.size());
                }
            }
        }
    });

    // Each run goes on past its end until it opens an interval that the next
    // run opened too; from there the next run's points are the pass's own.
    // (The first interval start after a run's beginning is nearly always
    // shared, a pixel's worth of points on.)
    std::vector<int> keptFrom(static_cast<std::size_t>(runCount), 0);
    std::vector<int> keptTo(static_cast<std::size_t>(runCount), 0);
    for (int r = 0; r + 1 < runCount; ++r) {
        Run& run = runs[std::size_t(r)];
        const Run& next = runs[std::size_t(r) + 1];
        Sampler& sampler = samplers[std::size_t(r)];
        bool joined = false;
        for (qint64 i = next.first; i < next.last && !joined; ++i) {
            // Point next.first opens an interval of its own only if the
            // machine says so; it is where the next run began either way.
            if (!sampler.take(i, run.out))
                continue;
            const auto found = std::lower_bound(next.opened.begin(), next.opened.end(), i);
            if (found != next.opened.end() && *found == i) {
                keptTo[std::size_t(r)] = run.out.size();
                keptFrom[std::size_t(r) + 1] = next.writtenBefore[std::size_t(found - next.opened.begin())];
                joined = true;
            }
        }
        if (!joined) {
            // Runs that never agree (not seen: it would take a run shorter than
            // a pixel) leave the whole pass to the library.
            QCPGraph::getOptimizedLineData(lineData, begin, end);
            return;
        }
    }
    Run& lastRun = runs.back();
    samplers.back().finish(lastRun.out);
    keptTo.back() = lastRun.out.size();

    int total = 0;
    for (int r = 0; r < runCount; ++r)
        total += keptTo[std::size_t(r)] - keptFrom[std::size_t(r)];
    lineData->reserve(lineData->size() + total);
    for (int r = 0; r < runCount; ++r) {
        const Run& run = runs[std::size_t(r)];
        for (int k = keptFrom[std::size_t(r)]; k < keptTo[std::size_t(r)]; ++k)
            lineData->append(run.out[k]);
    }
}
