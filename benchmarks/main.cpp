// Entry point of the benchmark program: the plot benchmarks need a widget
// application, so one is created before Google Benchmark runs. When the run
// ends, a summary follows the table: first the ratios and figures that have
// goals, computed from this same run (medians over repetitions), then the
// stages of a load side by side for the two lengths.
//
// With --korimo_peak_memory_probe=DIR [--korimo_peak_memory_loads=N] the
// program instead loads the ten-minute recording of the catalogue in DIR into
// the main window (N times in a row, one after the other; default once) and
// prints its peak memory (BM_AppPeakMemory starts it so); with
// --korimo_peak_memory_switching in place of the loads it switches the analysis
// and the frequency axis during the load (BM_AppPeakMemorySwitching). With
// --korimo_startup_probe=DIR it opens the main window on the catalogue in DIR
// and prints how long it took to answer and its peak memory (BM_AppStartup).
#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// Declared outside the unnamed namespace, which would give them internal linkage and keep them
// from matching definitions in another source file. main returns their result as the exit status.
int runPeakMemoryProbe(const QString& dataDir, int loads, bool switching);
int runStartupProbe(const QString& dataDir);

namespace {

// The options that end in an equals sign are matched as prefixes, and the value starts right after
// them; the switching option carries no value and is compared whole.
const char* const probeOption = "--korimo_peak_memory_probe=";
const char* const probeLoadsOption = "--korimo_peak_memory_loads=";
const char* const probeSwitchingOption = "--korimo_peak_memory_switching";
const char* const startupProbeOption = "--korimo_startup_probe=";

// Benchmarks report in the unit they were registered with, so times must pass through here before
// they are compared or divided: 2500 in microseconds becomes 2.5.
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
    // Reached only for a value outside the four enumerators.
    return value;
}

// Takes its own copy, so sorting leaves the caller's order of repetitions alone. An even count
// averages the two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. No values give
// NaN, which the summary treats as not measured.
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
        // With repetitions the library also reports aggregates such as mean and standard
        // deviation. Taking these in would distort the medians, so only plain iteration runs that
        // ended without an error are kept.
        if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration || run.error_occurred)
            return;
        // Built from the function name and arguments alone. The full name would also carry
        // suffixes such as /real_time, and the lookups in printSummary would then find nothing.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        times[name].push_back(toMilliseconds(run.GetAdjustedRealTime(), run.time_unit));
        for (const auto& [counter, value] : run.counters)
            counters[name][counter].push_back(value.value);
    }

    // A benchmark that did not run, for instance because of a filter, gives NaN rather than an
    // error. NaN carries through the divisions in printSummary and comes out as n/a, so a partial
    // run still gets its summary.
    double time(const std::string& name) const
    {
        const auto it = times.find(name);
        return it == times.end() ? std::nan("") : median(it->second);
    }

    double counter(const std::string& name, const std::string& counterName) const
    {
        // Looked up with find, since operator[] would insert an empty entry and cannot be used in
        // a const method.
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
    // setw holds for the next item only, while left and right stay in force until changed, so both
    // are set again for each column. A label longer than 46 characters is not cut; it pushes its
    // figure to the right.
    out << "  " << std::left << std::setw(46) << what << std::right << std::setw(10) << number(value, decimals)
        << (unit.empty() ? "" : " ") << unit;
    // Comparisons with NaN are false, so without this test a figure that was not measured would be
    // shown as a missed goal.
    if (goal && !std::isnan(value))
        out << "   goal " << goal << (met ? "  ok" : "  MISSED");
    out << '\n';
}

// The names here are plain strings that must match the registered benchmarks, arguments and
// counters. Renaming one of those breaks nothing at compile time; its line just turns to n/a.
void printSummary(std::ostream& out, const Results& results)
{
    // The first argument is the length in minutes. The second is 1 for a load after a recording of
    // the other length and 0 for the same file again.
    const double load1 = results.time("BM_AppLoad/1/1");
    const double load10 = results.time("BM_AppLoad/10/1");
    const double load1Same = results.time("BM_AppLoad/1/0");
    const double load10Same = results.time("BM_AppLoad/10/0");
    // Here the second argument means something else: 1 is one core, 0 is all cores.
    const double bare1 = results.time("BM_SpectrogramReferenceLoop/1/1");
    const double bare1All = results.time("BM_SpectrogramReferenceLoop/1/0");
    const double bare10 = results.time("BM_SpectrogramReferenceLoop/10/1");
    const double bare10All = results.time("BM_SpectrogramReferenceLoop/10/0");
    // A cost that grows in step with the length would give 10, so the goal of 12 leaves a fifth on
    // top. Loads of 40 ms and 440 ms give 11 and pass.
    const double growth = load10 / load1;
    // The argument is the number of loads made in a row: 1 for a single load, 2 for a second one
    // after the first.
    const double peak = results.counter("BM_AppPeakMemory/1", "peak_MiB");
    const double peakAfter = results.counter("BM_AppPeakMemory/2", "peak_MiB");
    const double block10 = results.counter("BM_AppLoad/10/1", "gui_block_ms");
    const double block10Same = results.counter("BM_AppLoad/10/0", "gui_block_ms");
    const double block1 = results.counter("BM_AppLoad/1/1", "gui_block_ms");
    const double playingBlock = results.counter("BM_PlaybackLongestBlock/0", "longest_block_ms");
    // Also false when the counter is missing, as NaN equals nothing; the CPU figures are then
    // printed without a goal.
    const bool playingOnX = results.counter("BM_PlaybackLongestBlock/0", "x_display_default_rendering") == 1;
    const double updateGraph = results.time("BM_WaveformUpdateGraph");
    const double bareSetData = results.time("BM_WaveformBareSetData/0");
    const double bareSetDataReplot = results.time("BM_WaveformBareSetData/1");
    const double computeFft = results.time("BM_SpectrogramComputeFFT");
    const double allCores = results.counter("BM_SpectrogramReferenceLoop/10/0", "threads");

    out << "\nSummary (medians of this run)\n";
    out << "Ratios\n";
    line(out, "load 1 min / bare FFTW loop on all cores", load1 / bare1All, 2, "");
    line(out, "load 10 min / bare FFTW loop on all cores", load10 / bare10All, 2, "");
    line(out, "load 10 min / load 1 min, after the other length", growth, 2, "", "<= 12", growth <= 12);
    line(out, "load 10 min / load 1 min, same file again", load10Same / load1Same, 2, "");
    for (const char* form : {"1", "2"}) {
        // Divided by the load of the same file again, so the two cases differ in the format and
        // not in what was loaded before.
        const double ratio = results.time(std::string("BM_AppLoadDecoded/") + form) / load10Same;
        line(out, std::string("load 10 min ") + (form[0] == '1' ? "FLAC" : "MP3") + " / WAV, same file again", ratio, 2,
             "", "<= 2", ratio <= 2);
    }
    line(out, "GUI block loading 10 min / 1 min", block10 / block1, 2, "");
    // Resident memory differs by a few pages from one run to the next.
    const bool noHigherAfter = peakAfter <= peak * 1.01;
    // The verdict uses the unrounded values, not the two decimals printed: after a peak of 1000
    // MiB, 1008 passes and 1012 does not, though both print as 1.01.
    line(out, "peak memory, 10 min after a 10 min / 10 min", peakAfter / peak, 2, "", "<= 1 (1 %)", noHigherAfter);
    line(out, "bare FFTW loop 10 min, 1 core / all cores (" + number(allCores, 0) + ")", bare10 / bare10All, 2, "");
    line(out, "computeFFT 1 min / bare FFTW loop, 1 core", computeFft / bare1, 2, "");
    line(out, "computeFFT 1 min / bare FFTW loop, all cores", computeFft / bare1All, 2, "");
    line(out, "computeFFT 1 min, Fine / Standard", results.time("BM_SpectrogramComputeFFTFine") / computeFft, 2, "");
    line(out, "updateGraph / bare setData with replot", updateGraph / bareSetDataReplot, 2, "");
    line(out, "updateGraph / bare setData (data only)", updateGraph / bareSetData, 2, "");
    for (const char* plots : {"BM_CursorWaveform", "BM_CursorSpectrogram", "BM_CursorBothPlots"}) {
        const std::string name(plots);
        // Dropping the nine characters of BM_Cursor leaves Waveform, Spectrogram or BothPlots.
        // Argument 0 is the whole replot and 1 the layer alone, so a ratio above 1 is what the
        // layer saves.
        line(out, "whole / layer cursor replot, " + name.substr(9),
             results.time(name + "/0") / results.time(name + "/1"), 1, "");
    }
    for (const char* plots : {"BM_PointerWaveform", "BM_PointerSpectrogram"}) {
        const std::string name(plots);
        // BM_Pointer is one character longer, hence 10.
        line(out, "whole / layer pointer readout, " + name.substr(10),
             results.time(name + "/0") / results.time(name + "/1"), 1, "");
    }
    for (const char* stage : {"BM_LoadStage_ReadConvert", "BM_LoadStage_Waveform", "BM_LoadStage_Sizing",
                              "BM_LoadStage_ComputeFFT", "BM_LoadStage_Fill"}) {
        const std::string name(stage);
        // Thirteen characters make up BM_LoadStage_, which leaves the name of the stage.
        line(out, name.substr(13) + " 10 min / 1 min", results.time(name + "/10") / results.time(name + "/1"), 2, "");
    }

    out << "Figures with goals\n";
    // The goal is given twice, as text to print and as the comparison that decides the verdict.
    // Nothing ties the two together, so a change to one needs the same change to the other.
    line(out, "load 1 min, after the other length", load1, 1, "ms", "<= 80 ms", load1 <= 80);
    line(out, "load 1 min, same file again", load1Same, 1, "ms", "<= 80 ms", load1Same <= 80);
    line(out, "load 10 min, after the other length", load10, 1, "ms", "<= 600 ms", load10 <= 600);
    line(out, "load 10 min, same file again", load10Same, 1, "ms", "<= 600 ms", load10Same <= 600);
    line(out, "longest GUI block loading 10 min, after other", block10, 1, "ms", "<= 100 ms", block10 <= 100);
    line(out, "longest GUI block loading 10 min, same again", block10Same, 1, "ms", "<= 100 ms", block10Same <= 100);
    line(out, "longest GUI block loading 1 min, after other", block1, 1, "ms");
    // 1.4 x 1024 is 1433.6, rounded up to 1434.
    line(out, "peak resident memory, 10 min loaded", peak, 0, "MiB", "<= 1.4 GiB (1434 MiB)", peak <= 1434);
    line(out, "peak resident memory, 10 min after a 10 min", peakAfter, 0, "MiB", "<= 10 min alone (1 %)",
         noHigherAfter);
    const double peakSwitching = results.counter("BM_AppPeakMemorySwitching", "peak_MiB");
    line(out, "peak resident memory, 10 min, analysis and axis switched", peakSwitching, 0, "MiB");
    const double held = results.counter("BM_AppPeakMemory/1", "rss_loaded_MiB");
    line(out, "resident memory once 10 min are loaded", held, 0, "MiB", "<= 1.4 GiB (1434 MiB)", held <= 1434);
    // The whole recording shown, and zoomed in to 30 s and to 3 s with the
    // plots following the playback.
    for (const char* shown : {"0", "30", "3"}) {
        const double cpu = results.counter(std::string("BM_PlaybackLongestBlock/") + shown, "cpu_cores");
        const std::string what = std::string("CPU while playing 10 s, ")
                                 + (shown[0] == '0' ? std::string("all shown") : std::string(shown) + " s shown");
        // The goal applies only to a run on an X display; elsewhere the figure is shown without a
        // verdict. The display is read from the run with argument 0 and taken to hold for all
        // three.
        if (playingOnX)
            line(out, what + ", X display", cpu, 2, "cores", "<= 0.5", cpu <= 0.5);
        else
            line(out, what + " (goal is on an X display)", cpu, 2, "cores");
    }
    line(out, "longest GUI block while playing 10 s", playingBlock, 1, "ms", "< 50 ms", playingBlock < 50);
    // The baseline for the differences below: the start with both arguments at 1.
    const double emptyPeak = results.counter("BM_AppStartup/1/1", "peak_MiB");
    for (const char* args : {"10000/1", "1/100000"}) {
        const std::string name = std::string("BM_AppStartup/") + args;
        // The second character tells the two cases apart: it is the slash in 1/100000 and a zero
        // in 10000/1.
        const std::string what = args[1] == '/' ? "100 000 species in one family" : "10 000 families";
        const double answering = results.counter(name, "answering_ms");
        line(out, "window answering, " + what, answering, 0, "ms", "<= 1 s", answering <= 1000);
        const double block = results.counter(name, "longest_block_after_ms");
        line(out, "longest GUI block in the second after, " + what, block, 0, "ms");
        // NaN if either run is missing, so the baseline has to be part of the run for this figure
        // to appear.
        const double over = results.counter(name, "peak_MiB") - emptyPeak;
        line(out, "peak memory over the empty window, " + what, over, 0, "MiB", "<= 300 MiB", over <= 300);
    }
    for (const char* plots : {"BM_PointerWaveform", "BM_PointerSpectrogram"}) {
        const std::string name(plots);
        // Already in milliseconds, although these benchmarks are registered in microseconds; three
        // decimals keep the single microseconds visible.
        const double move = results.time(name + "/1");
        line(out, "pointer move with readout, " + name.substr(10), move, 3, "ms", "<= 1.5 ms", move <= 1.5);
    }
    out << "Bare FFTW loop of the same levels (ms)            1 min     10 min\n";
    // The widths 46, 10 and 11 after an indent of two must agree with the spacing typed into the
    // heading above.
    out << "  " << std::left << std::setw(46) << "1 core" << std::right << std::setw(10) << number(bare1, 1)
        << std::setw(11) << number(bare10, 1) << '\n';
    out << "  " << std::left << std::setw(46) << "all cores (" + number(allCores, 0) + ")" << std::right
        << std::setw(10) << number(bare1All, 1) << std::setw(11) << number(bare10All, 1) << '\n';

    out << "Load through the window, by part (ms)            1 min     10 min\n";
    // Each entry is the second argument with its slash, appended to BM_AppLoad/1 or BM_AppLoad/10;
    // args[1] is therefore the digit.
    for (const char* args : {"/1", "/0"}) {
        out << (args[1] == '1' ? "  after a recording of the other length\n" : "  the same file again\n");
        for (const char* counter : {"read_ms", "sizing_ms", "waveform_ms", "worker_wait_ms", "fill_replot_ms",
                                    "gui_block_ms", "worst_gui_block_ms"}) {
            // Indented by four and padded to 44, which ends at the same column as two and 46
            // elsewhere.
            out << "    " << std::left << std::setw(44) << counter << std::right << std::setw(10)
                << number(results.counter(std::string("BM_AppLoad/1") + args, counter), 1) << std::setw(11)
                << number(results.counter(std::string("BM_AppLoad/10") + args, counter), 1) << '\n';
        }
    }
    out << "Stages on their own (ms)                          1 min     10 min\n";
    // Each of these is looked up with the length as its only argument, /1 and /10, so a benchmark
    // with other arguments would show n/a in both columns.
    for (const char* stage : {"BM_LoadStage_ReadConvert", "BM_LoadStage_ReadBytes", "BM_LoadStage_Convert",
                              "BM_LoadStage_Waveform", "BM_LoadStage_Sizing", "BM_LoadStage_ComputeFFT",
                              "BM_LoadStage_Fill", "BM_LoadStage_FirstReplot", "BM_SpectrogramRangeReplot"}) {
        const std::string name(stage);
        out << "  " << std::left << std::setw(46) << name.substr(3) << std::right << std::setw(10)
            << number(results.time(name + "/1"), 1) << std::setw(11) << number(results.time(name + "/10"), 1) << '\n';
    }
    // The table is left out when the single load was not measured. If only the run with two loads
    // is missing, its column shows n/a.
    if (!std::isnan(peak)) {
        out << "Memory with 10 min loaded (MiB)                   once   after a 10 min\n";
        for (const char* counter : {"rss_before_MiB", "rss_loaded_MiB", "bytes_read_MiB", "track_samples_MiB",
                                    "graph_points_MiB", "map_cells_MiB", "map_image_MiB", "worker_result_MiB"}) {
            out << "  " << std::left << std::setw(46) << counter << std::right << std::setw(10)
                << number(results.counter("BM_AppPeakMemory/1", counter), 0) << std::setw(11)
                << number(results.counter("BM_AppPeakMemory/2", counter), 0) << '\n';
        }
    }
}

// The display reporter of the chosen format, keeping every run for the summary.
template<class Base>
class SummaryReporter : public Base
{
public:
    using Base::Base;

    // The library calls this batch by batch as benchmarks finish. The runs are stored first and
    // then handed on unchanged, so the normal output stays the same; aggregates pass through here
    // too and are dropped by Results::add.
    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override
    {
        for (const auto& run : runs)
            results.add(run);
        Base::ReportRuns(runs);
    }

    // Read by main once the run is over; before that it holds only the batches reported so far.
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
    // Qt is shown only the program name, so the options in argv stay untouched for the code below.
    // QApplication keeps a reference to this count, which must therefore outlive it; being
    // declared first, it does.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    // The probes are handled before the benchmark library starts, which would reject their options
    // as unrecognised. The probe option has to come first on the command line.
    if (argc >= 2 && std::strncmp(argv[1], probeOption, std::strlen(probeOption)) == 0) {
        int loads = 1;
        bool switching = false;
        // atoi gives 0 for text that is not a number, and max raises that or a negative count to
        // 1. Both extra options are looked for in the same place, so a probe takes one or the
        // other.
        if (argc == 3 && std::strncmp(argv[2], probeLoadsOption, std::strlen(probeLoadsOption)) == 0)
            loads = std::max(1, std::atoi(argv[2] + std::strlen(probeLoadsOption)));
        if (argc == 3 && std::strcmp(argv[2], probeSwitchingOption) == 0)
            switching = true;
        return runPeakMemoryProbe(QString::fromLocal8Bit(argv[1] + std::strlen(probeOption)), loads, switching);
    }
    if (argc == 2 && std::strncmp(argv[1], startupProbeOption, std::strlen(startupProbeOption)) == 0)
        return runStartupProbe(QString::fromLocal8Bit(argv[1] + std::strlen(startupProbeOption)));

    // Has to be read before Initialize, which removes the options it recognises from argv. The
    // prefix is 19 characters long, and any value after it other than console selects the JSON
    // reporter.
    bool console = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 && std::strcmp(argv[i] + 19, "console") != 0)
            console = false;
    }

    benchmark::Initialize(&argc, argv);
    // Whatever Initialize left in argv is unknown, so a mistyped option ends the program before a
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (console) {
        // Colour only on a terminal, as the library's own console output does.
        SummaryReporter<benchmark::ConsoleReporter> reporter(
            isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None);
        // The reporter passed in replaces the one the library would choose itself, which is why
        // the format had to be worked out above.
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printSummary(std::cout, reporter.results);
    } else {
        // Machine-readable output stays on stdout; the summary goes to stderr.
        SummaryReporter<benchmark::JSONReporter> reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printSummary(std::cerr, reporter.results);
    }
    benchmark::Shutdown();
    // Missed goals appear only in the summary text; the exit status stays 0, so a script has to
    // read the output to notice them.
    return 0;
}
