// The RIFF helper library's mapping (FourCC or WAVE format tag -> caps) run
// backwards: which codes describe a given caps structure. Built by probing
// every FourCC of letters, digits and blanks and every format tag once, the
// first time it is asked for (about a fifth of a second); uncompressed
// results are left out. Needs a started media framework.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/media/fourcc_text.h"

typedef struct _GstStructure GstStructure;
typedef struct _GstCaps GstCaps;

namespace zimra::media {

class RiffIndex {
public:
    // The index of this process, built on first use.
    static const RiffIndex& Get();
    ~RiffIndex();
    RiffIndex(const RiffIndex&) = delete;
    RiffIndex& operator=(const RiffIndex&) = delete;

    // FourCC codes (upper case, first character in the low byte) whose caps
    // meet the structure, in FourCC priority order.
    std::vector<uint32_t> VideoCodes(const GstStructure* structure) const;
    // Format tags whose caps meet the structure, in ascending order.
    std::vector<uint16_t> AudioTags(const GstStructure* structure) const;
    // The library's name of a format tag ("MPEG-1 layer 3"), or empty.
    std::string TagName(uint16_t tag) const;
    // The position of a FourCC in the priority order (lower comes first).
    int VideoPriority(uint32_t code) const;

    // How many codes are known: upper-case FourCCs, format tags.
    size_t VideoCodeCount() const { return video_.size(); }
    size_t AudioTagCount() const { return audio_.size(); }

private:
    RiffIndex();
    struct Entry {
        uint32_t code = 0;           // the FourCC in upper case, or the tag
        int spellings = 0;           // letter cases the library knows it in
        std::string name;            // the structure name of its caps (for a quick first test)
        std::vector<GstCaps*> caps;  // one per distinct spelling
    };
    std::vector<Entry> video_;  // in priority order
    std::vector<Entry> audio_;  // by tag
    std::map<uint16_t, std::string> tagNames_;
    std::map<uint32_t, int> priority_;
};

}  // namespace zimra::media
