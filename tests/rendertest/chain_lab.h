// Small inventories built in code for the chain search: records with the
// pins a test gives them, finished and classified as a load leaves them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "inventory/codec_inventory.h"
#include "parsers/codecdb/codec_data_file.h"
#include "platform/media/media_guids.h"
#include "rendertest/chain_inventory.h"

namespace zimra::test {

inline const Guid kVideo = media::kMajorVideo;
inline const Guid kAudio = media::kMajorAudio;
inline const Guid kStream = media::kMajorStream;
inline const MediaTypePair kAviSource{media::kMajorStream, media::kSubtypeAvi};
inline constexpr const char* kAviSplitterClsid = "{1B544C20-FD0B-11CE-8C63-00AA0044B51E}";

inline Guid Fcc(const char* code) { return FourccSubtype(FourccCode(code)); }
inline MediaTypePair VideoOf(const char* fourcc) { return {kVideo, Fcc(fourcc)}; }
inline MediaTypePair AudioTag(uint16_t tag) { return {kAudio, FourccSubtype(tag)}; }
inline const MediaTypePair kYuy2 = VideoOf("YUY2");
inline const MediaTypePair kRgb32{kVideo, media::kSubtypeRgb32};
inline const MediaTypePair kPcm{kAudio, media::kSubtypePcm};

struct LabPin {
    bool output;
    std::vector<MediaTypePair> types;
};

class ChainLab {
public:
    ChainLab();
    // Adds a record; gives its index.
    int Add(int kind, std::string name, std::vector<LabPin> pins, const Guid& clsid = {}, std::string driverText = "");
    // A Video for Windows codec of a FourCC, an ACM codec of a format tag
    // (their pins come from the finishing pass).
    int Vfw(const char* fourcc, std::string name, std::string driverText = "");
    int Acm(uint16_t tag, std::string name, std::string driverText = "");
    // A renderer of the class given, taking the types on one input pin.
    int Renderer(const Guid& clsid, std::string name, std::vector<MediaTypePair> inputs,
                 std::string driverText = "quartz.dll");
    // The renderers the searches target.
    int VideoRenderer(std::vector<MediaTypePair> inputs = {{kVideo, kGuidNull}});
    int AudioRenderer(std::vector<MediaTypePair> inputs = {{kAudio, media::kSubtypePcm}});
    // The AVI splitter, taking {Stream, Avi}.
    int AviSplitter();

    // The finished inventory (the lab can go on adding for another one).
    ChainInventory Build() const;
    const CCodecDataFile& Codecs() const { return codecs_; }

private:
    std::vector<CodecRecord> records_;
    CCodecDataFile codecs_;
};

}  // namespace zimra::test
