/*
 * Turns rows of a table, or a caller's own options, into media files by running ffmpeg.
 * MakeFfmpegSample joins a row's inputs and arguments and hands them to MakeWithFfmpeg, which
 * reuses a non-empty file at the path and otherwise runs the tool. A failed run gives an empty
 * string in place of a path.
 */
#include "support/ffmpeg_samples.h"

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace zimra::test {

namespace {

// lavfi inputs: 2-second test pictures and tones. Sizes, rates and codecs vary
// so that a constant answer cannot pass a comparison.
#define PAL_VIDEO "-f lavfi -i testsrc=size=352x288:rate=25:duration=2 "
// The space that ends each input macro matters: adjacent literals are joined as they stand, and
// ffmpegArgs follows directly.
#define NTSC_VIDEO "-f lavfi -i testsrc=size=720x480:rate=30000/1001:duration=2 "
#define TONE_48K "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
#define TONE_44K "-f lavfi -i sine=frequency=330:sample_rate=44100:duration=2 "

// The last four values are video, cbrAudio, aviFourcc and lfeChannels. surround.ac3 has 1 there
// because its six channels are five plus a low-frequency one.
constexpr FfmpegSample kSamples[] = {
    {"mpeg4-mp3.avi", PAL_VIDEO TONE_44K, "-c:v mpeg4 -vtag XVID -c:a libmp3lame -b:a 128k -ac 2", true, true, true, 0},
    {"mjpeg-pcm.avi", PAL_VIDEO TONE_44K, "-c:v mjpeg -c:a pcm_s16le -ac 1", true, false, true, 0},
    {"msmpeg4-ac3.avi", NTSC_VIDEO TONE_48K, "-c:v msmpeg4v2 -c:a ac3 -b:a 192k -ac 2", true, true, true, 0},
    {"h264-mp2.avi", PAL_VIDEO TONE_48K, "-c:v libx264 -preset ultrafast -c:a mp2 -b:a 192k", true, true, true, 0},
    {"pcm.wav", TONE_44K, "-c:a pcm_s16le -ac 2", false, false, false, 0},
    {"adpcm.wav", TONE_48K, "-c:a adpcm_ms -ac 1", false, false, false, 0},
    {"mpeg2-mp2.mpg", PAL_VIDEO TONE_48K, "-c:v mpeg2video -b:v 2000k -c:a mp2 -b:a 192k -f vob", true, true, false, 0},
    {"mpeg1-system.mpg", PAL_VIDEO TONE_44K, "-c:v mpeg1video -b:v 1000k -c:a mp2 -b:a 128k -f mpeg", true, true, false,
     0},
    {"dvd.vob", PAL_VIDEO TONE_48K, "-target pal-dvd -b:a 192k", true, true, false, 0},
    {"vcd.mpg", PAL_VIDEO TONE_44K, "-target pal-vcd", true, true, false, 0},
    {"svcd.mpg", NTSC_VIDEO TONE_44K, "-target ntsc-svcd", true, true, false, 0},
    {"video.m1v", PAL_VIDEO, "-c:v mpeg1video -b:v 1000k -f mpeg1video", true, false, false, 0},
    {"video.m2v", NTSC_VIDEO, "-c:v mpeg2video -b:v 3000k -f mpeg2video", true, false, false, 0},
    {"cbr.mp3", TONE_44K, "-c:a libmp3lame -b:a 160k", false, true, false, 0},
    {"layer2.mp2", TONE_48K, "-c:a mp2 -b:a 224k", false, true, false, 0},
    {"surround.ac3", TONE_48K, "-c:a ac3 -b:a 384k -ac 6", false, true, false, 1},
    {"stereo.ac3", TONE_44K, "-c:a ac3 -b:a 192k -ac 2", false, true, false, 0},
    {"core.dts", TONE_48K, "-c:a dca -strict -2 -b:a 768k -ac 2", false, false, false, 0},
    {"adts.aac", TONE_44K, "-c:a aac -b:a 128k -ac 2 -f adts", false, false, false, 0},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const FfmpegSample> FfmpegSamples() { return kSamples; }

// The shell gives a non-zero status for a missing tool too. Each call starts a process, as no
// answer is kept.
bool HaveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }
bool HaveFfprobe() { return std::system("ffprobe -version >/dev/null 2>&1") == 0; }

std::string MakeFfmpegSample(const FfmpegSample& s, const std::string& dir, std::string* error) {
    return MakeWithFfmpeg(dir, s.file, std::string(s.inputs) + s.ffmpegArgs, error);
}

std::string MakeWithFfmpeg(const std::string& dir, const std::string& name, const std::string& options,
                           std::string* error) {
    std::string path = (std::filesystem::path(dir) / name).string();
    std::error_code ec;
    // On error file_size returns the largest value, which is above 0, so `ec` must be checked as
    // well.
    if (std::filesystem::file_size(path, ec) > 0 && !ec) return path;
    // -y overwrites an empty leftover without asking. `options` stays unquoted so that the shell
    // splits it into words.
    CommandResult made = RunCommand("ffmpeg -hide_banner -loglevel error -y " + options + " " + ShellQuote(path));
    if (made.status != 0) {
        if (error) *error = made.err;
        // A partial file would pass the size check above and be reused by the next call.
        std::filesystem::remove(path, ec);
        return {};
    }
    return path;
}

}  // namespace zimra::test
