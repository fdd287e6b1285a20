// Entry point of the benchmark program: the plot benchmarks need a widget
// application, so one is created before Google Benchmark runs. When the run
// ends, a summary follows the table: first the ratios and figures that have
// goals, computed from this same run (medians over repetitions), then the
// stages of a load side by side for the two lengths.
//
// With --korimo_peak_memory_probe=DIR the program instead loads the ten-minute
// recording of the catalogue in DIR into the main window and prints its peak
// memory (BM_AppPeakMemory starts it so).
#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

int runPeakMemoryProbe(const QString& dataDir);

namespace {

const char* const probeOption = "--korimo_peak_memory_probe=";

double toMilliseconds(double value, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond:
        return value / 1e6;
    case benchmark::kMicrosecond:
        return value / 1e3;
    case benchmark::kMillisecond:
        return value;
    case benchmark::kSecond:
        return value * 1e3;
    }
    return value;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Real times (ms) and counters of every repetition, by benchmark name and
// arguments ("BM_AppLoad/10").
struct Results
{
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters;

    void add(const benchmark::BenchmarkReporter::Run& run)
    {
        if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration || run.error_occurred)
            return;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        times[name].push_back(toMilliseconds(run.GetAdjustedRealTime(), run.time_unit));
        for (const auto& [counter, value] : run.counters)
            counters[name][counter].push_back(value.value);
    }

    double time(const std::string& name) const
    {
        const auto it = times.find(name);
        return it == times.end() ? std::nan("") : median(it->second);
    }

    double counter(const std::string& name, const std::string& counterName) const
    {
        const auto it = counters.find(name);
        if (it == counters.end())
            return std::nan("");
        const auto found = it->second.find(counterName);
        return found == it->second.end() ? std::nan("") : median(found->second);
    }
};

std::string number(double value, int decimals)
{
    if (std::isnan(value))
        return "n/a";
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// A line with a figure and, when it has one, its goal and whether it is met.
void line(std::ostream& out, const std::string& what, double value, int decimals, const std::string& unit,
          const char* goal = nullptr, bool met = true)
{
    out << "  " << std::left << std::setw(46) << what << std::right << std::setw(10) << number(value, decimals)
        << (unit.empty() ? "" : " ") << unit;
    if (goal && !std::isnan(value))
        out << "   goal " << goal << (met ? "  ok" : "  MISSED");
    out << '\n';
}

void printSummary(std::ostream& out, const Results& results)
{
    const double load1 = results.time("BM_AppLoad/1/1");
    const double load10 = results.time("BM_AppLoad/10/1");
    const double growth = load10 / load1;
    const double peak = results.counter("BM_AppPeakMemory", "peak_MiB");
    const double block = results.counter("BM_PlaybackLongestBlock", "longest_block_ms");
    const double updateGraph = results.time("BM_WaveformUpdateGraph");
    const double bareSetData = results.time("BM_WaveformBareSetData/0");
    const double bareSetDataReplot = results.time("BM_WaveformBareSetData/1");
    const double computeFft = results.time("BM_SpectrogramComputeFFT");
    const double reference = results.time("BM_SpectrogramReferenceLoop");

    out << "\nSummary (medians of this run)\n";
    out << "Ratios\n";
    line(out, "load 10 min / load 1 min, after the other length", growth, 2, "", "<= 12", growth <= 12);
    line(out, "updateGraph / bare setData with replot", updateGraph / bareSetDataReplot, 2, "");
    line(out, "updateGraph / bare setData (data only)", updateGraph / bareSetData, 2, "");
    for (const char* plots : {"BM_CursorWaveform", "BM_CursorSpectrogram", "BM_CursorBothPlots"}) {
        const std::string name(plots);
        line(out, "whole / layer cursor replot, " + name.substr(9), results.time(name + "/0") / results.time(name + "/1"),
             1, "");
    }
    for (const char* plots : {"BM_PointerWaveform", "BM_PointerSpectrogram"}) {
        const std::string name(plots);
        line(out, "whole / layer pointer readout, " + name.substr(10), results.time(name + "/0") / results.time(name + "/1"),
             1, "");
    }
    line(out, "computeFFT / reference loop", computeFft / reference, 2, "");
    for (const char* stage : {"BM_LoadStage_ReadConvert", "BM_LoadStage_Waveform", "BM_LoadStage_Sizing",
                              "BM_LoadStage_ComputeFFT", "BM_LoadStage_Fill"}) {
        const std::string name(stage);
        line(out, name.substr(13) + " 10 min / 1 min", results.time(name + "/10") / results.time(name + "/1"), 2, "");
    }

    out << "Figures with goals\n";
    line(out, "load 1 min, item change to both plots drawn", load1, 1, "ms", "< 250 ms", load1 < 250);
    line(out, "load 10 min, item change to both plots drawn", load10, 1, "ms", "< 2500 ms", load10 < 2500);
    line(out, "peak resident memory, 10 min loaded", peak, 0, "MiB", "< 2.5 GB (2384 MiB)", peak < 2384);
    line(out, "longest GUI block while playing 10 s", block, 1, "ms", "< 50 ms", block < 50);
    for (const char* plots : {"BM_PointerWaveform", "BM_PointerSpectrogram"}) {
        const std::string name(plots);
        const double move = results.time(name + "/1");
        line(out, "pointer move with readout, " + name.substr(10), move, 3, "ms", "<= 1.5 ms", move <= 1.5);
    }

    line(out, "load 10 min / 1 min, same file again", results.time("BM_AppLoad/10/0") / results.time("BM_AppLoad/1/0"),
         2, "");
    out << "Load through the window, by part (ms)            1 min     10 min\n";
    for (const char* args : {"/1", "/0"}) {
        out << (args[1] == '1' ? "  after a recording of the other length\n" : "  the same file again\n");
        for (const char* counter : {"read_ms", "waveform_ms", "sizing_ms", "worker_wait_ms", "fill_replot_ms"}) {
            out << "    " << std::left << std::setw(44) << counter << std::right << std::setw(10)
                << number(results.counter(std::string("BM_AppLoad/1") + args, counter), 1) << std::setw(11)
                << number(results.counter(std::string("BM_AppLoad/10") + args, counter), 1) << '\n';
        }
    }
    out << "Stages on their own (ms)                          1 min     10 min\n";
    for (const char* stage : {"BM_LoadStage_ReadConvert", "BM_LoadStage_ReadBytes", "BM_LoadStage_Convert",
                              "BM_LoadStage_Waveform", "BM_LoadStage_Sizing", "BM_LoadStage_ComputeFFT",
                              "BM_LoadStage_Fill", "BM_LoadStage_FirstReplot", "BM_SpectrogramRangeReplot"}) {
        const std::string name(stage);
        out << "  " << std::left << std::setw(46) << name.substr(3) << std::right << std::setw(10)
            << number(results.time(name + "/1"), 1) << std::setw(11) << number(results.time(name + "/10"), 1)
            << '\n';
    }
    if (!std::isnan(peak)) {
        out << "Memory with 10 min loaded (MiB)\n";
        for (const char* counter : {"rss_before_MiB", "rss_loaded_MiB", "bytes_read_MiB", "track_samples_MiB",
                                    "graph_points_MiB", "map_cells_MiB", "map_image_MiB", "worker_result_MiB"})
            line(out, counter, results.counter("BM_AppPeakMemory", counter), 0, "");
    }
}

// The display reporter of the chosen format, keeping every run for the summary.
template<class Base>
class SummaryReporter : public Base
{
public:
    using Base::Base;

    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override
    {
        for (const auto& run : runs)
            results.add(run);
        Base::ReportRuns(runs);
    }

    Results results;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform has no OpenGL for the menu's Qt Quick scene.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    if (argc == 2 && std::strncmp(argv[1], probeOption, std::strlen(probeOption)) == 0)
        return runPeakMemoryProbe(QString::fromLocal8Bit(argv[1] + std::strlen(probeOption)));

    bool console = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 && std::strcmp(argv[i] + 19, "console") != 0)
            console = false;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (console) {
        // Colour only on a terminal, as the library's own console output does.
        SummaryReporter<benchmark::ConsoleReporter> reporter(
            isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printSummary(std::cout, reporter.results);
    } else {
        // Machine-readable output stays on stdout; the summary goes to stderr.
        SummaryReporter<benchmark::JSONReporter> reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printSummary(std::cerr, reporter.results);
    }
    benchmark::Shutdown();
    return 0;
}
