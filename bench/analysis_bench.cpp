// Throughput of the whole analysis of one file, per container kind. The files
// come from the sample folder (scripts/make-samples); each is copied into an
// in-memory file so that the disk does not take part.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_driver.h"
#include "analysis/recording_sink.h"
#include "analysis/result_fields.h"
#include "app/settings.h"
#include "codecdb/codec_data_file.h"
#include "platform/process.h"

namespace {

using namespace zimra;

class NoMessages : public MessageSink {
public:
    void Show(std::string_view, std::string_view, MessageIcon) override {}
};

struct MemFile {
    int fd = -1;
    std::string path;
    size_t size = 0;
};

MemFile MakeMemFile(const std::filesystem::path& source) {
    std::ifstream in(source, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MemFile m;
    m.fd = ::memfd_create(source.filename().c_str(), 0);
    if (m.fd < 0 || ::write(m.fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return {};
    m.path = "/proc/self/fd/" + std::to_string(m.fd);
    m.size = bytes.size();
    return m;
}

void AnalyseOne(benchmark::State& state, MemFile file) {
    RecordingSink sink;
    CResultFieldTable fields;
    CAppSettings settings;
    settings.UseCodecInfo = 0;
    NoMessages messages;
    CCodecDataFile codecs;
    (void)codecs.LoadCodecDataFile(messages, ProgramDirectory());
    CAnalysisDriver driver(sink, fields, settings, codecs, messages);
    for (auto _ : state) {
        bool ok = driver.AnalyseFile(file.path);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
}

}  // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("ZIMRA_SAMPLES_DIR");
    std::filesystem::path dir = env ? env : "samples";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) continue;
        MemFile m = MakeMemFile(entry.path());
        if (m.fd < 0) continue;
        benchmark::RegisterBenchmark(("analyse/" + entry.path().filename().string()).c_str(), AnalyseOne, m);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
