// Throughput of the analysis, per container kind and for a batch, and of the
// steps that dominate it. The files come from the sample folder
// (scripts/make-samples); each is copied into an in-memory file so that the
// disk does not take part.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "core/recording_sink.h"
#include "core/result_fields.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/mpeg/audio_scanners.h"
#include "parsers/mpeg/mpeg4_video.h"
#include "parsers/mpeg/mpeg_video.h"
#include "parsers/mpeg/start_code_index.h"
#include "platform/process.h"
#include "records/container_record.h"
#include "session/analysis_driver.h"
#include "session/settings.h"

namespace {

using namespace zimra;

class NoMessages : public MessageSink {
public:
    void Show(std::string_view, std::string_view, MessageIcon) override {}
};

struct Sample {
    std::string name;
    std::vector<uint8_t> bytes;
    int fd = -1;
    std::string path;  // the in-memory file
};

bool MakeMemFile(Sample& s) {
    s.fd = ::memfd_create(s.name.c_str(), 0);
    if (s.fd < 0 || ::write(s.fd, s.bytes.data(), s.bytes.size()) != static_cast<ssize_t>(s.bytes.size())) return false;
    s.path = "/proc/self/fd/" + std::to_string(s.fd);
    return true;
}

// Everything one analysis needs, as the console program sets it up.
struct Analysis {
    Analysis() {
        settings.UseCodecInfo = 0;
        (void)codecs.LoadCodecDataFile(messages, ProgramDirectory());
    }
    RecordingSink sink;
    CResultFieldTable fields;
    CAppSettings settings;
    NoMessages messages;
    CCodecDataFile codecs;
    CAnalysisDriver driver{sink, fields, settings, codecs, messages};
};

// The whole analysis of one file, again and again with one driver.
void AnalyseOne(benchmark::State& state, const Sample* s) {
    Analysis a;
    for (auto _ : state) benchmark::DoNotOptimize(a.driver.AnalyseFile(s->path));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s->bytes.size()));
}

// Every sample in turn with one driver: a batch, kinds mixed.
void AnalyseBatch(benchmark::State& state, const std::vector<Sample>* samples) {
    Analysis a;
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const Sample& s : *samples) {
            benchmark::DoNotOptimize(a.driver.AnalyseFile(s.path));
            bytes += static_cast<int64_t>(s.bytes.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples->size()));
    state.SetBytesProcessed(bytes);
}

// The first mebibyte, as the analysis sees a file.
Bytes Head(const Sample& s) { return Bytes(s.bytes).first(std::min<size_t>(s.bytes.size(), 1 << 20)); }

// The start code walks over the file's bytes: the index and the MPEG-2 and
// MPEG-4 video walks over it.
void VideoWalks(benchmark::State& state, const Sample* s) {
    const Bytes head = Head(*s);
    for (auto _ : state) {
        StartCodeIndex codes(head);
        VideoSummary summary;
        VideoHeaderContext ctx{summary};
        Mpeg2Flags mpeg2;
        Mpeg4Flags mpeg4;
        benchmark::DoNotOptimize(WalkVideo(codes, ctx, mpeg2));
        ScanMpeg4(codes, mpeg4);
        benchmark::DoNotOptimize(mpeg4);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(head.size()));
}

// The four audio frame scanners over the file's bytes.
void AudioScans(benchmark::State& state, const Sample* s) {
    const Bytes head = Head(*s);
    for (auto _ : state) {
        AudioSummary record;
        ContainerRecord container;
        benchmark::DoNotOptimize(ScanMpegAudio(head, record));
        benchmark::DoNotOptimize(ScanAc3(head, record));
        benchmark::DoNotOptimize(ScanDts(head, record));
        benchmark::DoNotOptimize(ScanAac(head, record, container, static_cast<int64_t>(head.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(head.size()));
}

// What every run of the console program does first.
void LoadCodecData(benchmark::State& state) {
    NoMessages messages;
    const std::string dir = ProgramDirectory();
    for (auto _ : state) {
        CCodecDataFile codecs;
        benchmark::DoNotOptimize(codecs.LoadCodecDataFile(messages, dir));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("ZIMRA_SAMPLES_DIR");
    std::filesystem::path dir = env ? env : "samples";
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());

    static std::vector<Sample> samples;
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        Sample s;
        s.name = p.filename().string();
        s.bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (MakeMemFile(s)) samples.push_back(std::move(s));
    }
    for (const Sample& s : samples) benchmark::RegisterBenchmark(("analyse/" + s.name).c_str(), AnalyseOne, &s);
    if (!samples.empty()) benchmark::RegisterBenchmark("batch/every sample", AnalyseBatch, &samples);
    for (const Sample& s : samples) benchmark::RegisterBenchmark(("video walks/" + s.name).c_str(), VideoWalks, &s);
    for (const Sample& s : samples) benchmark::RegisterBenchmark(("audio scans/" + s.name).c_str(), AudioScans, &s);
    benchmark::RegisterBenchmark("start-up/codec data file", LoadCodecData);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
