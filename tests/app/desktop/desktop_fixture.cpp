/*
 * Supplies the desktop tests with the codec data and with media samples that ffmpeg writes into
 * one folder. The folder and the codec object are created on first use and not deleted, so
 * references to the codecs stay valid to the end of the run. Both sample functions return an empty
 * path without ffmpeg, which callers must check before using it.
 */
#include "desktop_fixture.h"

#include <QCoreApplication>
#include <filesystem>
#include <mutex>

namespace zimra::test {

namespace {
// Loading needs a message sink; its texts are dropped because the caller reports a failure from
// the return value.
struct SilentMessages : MessageSink {
    void Show(std::string_view, std::string_view, MessageIcon) override {}
};

const std::string& SampleDir() {
    static TempDir* dir = new TempDir;  // kept for the whole run
    static const std::string path = dir->path().string();
    return path;
}
}  // namespace

const CCodecDataFile& ShippedCodecs() {
    static CCodecDataFile* codecs = [] {
        auto* c = new CCodecDataFile;
        SilentMessages m;
        if (!c->LoadCodecDataFile(m, ProgramDirectory())) ADD_FAILURE() << "the codec data file did not load";
        return c;
    }();
    return *codecs;
}

std::string Sample(const std::string& fileName) {
    if (!HaveFfmpeg()) return {};
    for (const FfmpegSample& s : FfmpegSamples())
        if (fileName == s.file) return MakeFfmpegSample(s, SampleDir());
    ADD_FAILURE() << "no sample " << fileName;
    return {};
}

std::string CustomSample(const std::string& fileName, const std::string& ffmpegArgs) {
    if (!HaveFfmpeg()) return {};
    std::string path = (std::filesystem::path(SampleDir()) / fileName).string();
    std::error_code ec;
    // For a missing file file_size returns the largest value, not 0, so the error code must be
    // checked too. An empty file is made again.
    if (std::filesystem::file_size(path, ec) > 0 && !ec) return path;
    CommandResult made = RunCommand("ffmpeg -hide_banner -loglevel error -y " + ffmpegArgs + " " + ShellQuote(path));
    if (made.status != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << made.err;
        return {};
    }
    return path;
}

}  // namespace zimra::test
