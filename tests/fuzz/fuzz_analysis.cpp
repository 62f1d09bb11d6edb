// Fuzz target: the whole analysis of one file, given as bytes. The bytes are
// put into an in-memory file so that the analysis runs its real file path.
// Built a second time with ZIMRA_FUZZ_SMALL_READER, the file reader gets a
// head and a window of a few hundred bytes, so that small inputs take the
// paths of large files: window reloads, chunks past the head, the search of
// an MPEG file's end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "core/media_file_reader.h"
#include "core/recording_sink.h"
#include "core/result_fields.h"
#include "parsers/codecdb/codec_data_file.h"
#include "session/analysis_driver.h"
#include "session/settings.h"

namespace {

using namespace zimra;

class NoMessages : public MessageSink {
public:
    void Show(std::string_view, std::string_view, MessageIcon) override {}
};

struct Harness {
    Harness() {
        settings.UseCodecInfo = 0;
        // Codec names make the presentation take more paths; the data file
        // is found beside the target or through ZIMRA_DATA_DIR.
        const char* dir = std::getenv("ZIMRA_DATA_DIR");
        (void)codecs.LoadCodecDataFile(messages, dir ? std::string(dir) + "/" : std::string("./"));
        fd = ::memfd_create("zimra-fuzz", 0);
        path = "/proc/self/fd/" + std::to_string(fd);
#ifdef ZIMRA_FUZZ_SMALL_READER
        driver.SetReaderSizes(ReaderSizes{2048, CMediaFileReader::kMinBufferSize});
#endif
    }
    RecordingSink sink;
    CResultFieldTable fields;
    CAppSettings settings;
    CCodecDataFile codecs;
    NoMessages messages;
    CAnalysisDriver driver{sink, fields, settings, codecs, messages};
    int fd = -1;
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    if (h.fd < 0 || ::ftruncate(h.fd, 0) != 0) return 0;
    if (size && ::pwrite(h.fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    if (h.driver.AnalyseFile(h.path)) {
        for (int k = h.driver.State().presentedAudioCount - 1; k >= 0; --k) h.driver.ShowAudioStream(k);
    }
    return 0;
}
