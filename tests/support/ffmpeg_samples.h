// Media files made by ffmpeg at test time, one for every kind the engine
// reads. Tests that use them skip when ffmpeg is missing.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace zimra::test {

struct FfmpegSample {
    const char* file;
    const char* inputs;      // ffmpeg input options
    const char* ffmpegArgs;  // everything between the inputs and the output name
    bool video;
    bool cbrAudio;    // the audio has a constant rate worth comparing
    bool aviFourcc;   // an AVI whose FourCC is worth comparing
    int lfeChannels;  // channels ffprobe counts that the report leaves out
};

// Test names show the sample's file name.
inline void PrintTo(const FfmpegSample& s, std::ostream* os) { *os << s.file; }

std::span<const FfmpegSample> FfmpegSamples();

bool HaveFfmpeg();
bool HaveFfprobe();

// Makes the sample into `dir` (once; an existing file is kept) and gives its
// path, or an empty text with `error` set when this ffmpeg cannot make it.
std::string MakeFfmpegSample(const FfmpegSample& sample, const std::string& dir, std::string* error = nullptr);

// Runs ffmpeg with `options` (inputs, codecs, format) to make `name` in `dir`,
// once: an existing file is kept. Gives its path, or an empty text with
// `error` set when ffmpeg fails.
std::string MakeWithFfmpeg(const std::string& dir, const std::string& name, const std::string& options,
                           std::string* error = nullptr);

}  // namespace zimra::test
