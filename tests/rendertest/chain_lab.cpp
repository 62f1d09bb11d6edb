/*
 * Builds small codec inventories out of records that a test describes in code. The adders all
 * append to one list through Add and give the record's number, counted from 1. Build copies that
 * list into a fresh inventory and then runs the finishing pass, the classification and the chain
 * records, in that order. The GUID names loaded by the constructor serve the finishing pass and,
 * through Codecs(), the texts a test compares.
 */
#include "chain_lab.h"

#include <gtest/gtest.h>

#include "inventory/codec_predicates.h"
#include "parsers/codecdb/data_file_builder.h"

namespace zimra::test {

ChainLab::ChainLab() {
    DataFileSections s;
    // Only these three subtypes get names here, so expected texts can show MEDIASUBTYPE_Avi or
    // MEDIASUBTYPE_RGB32, while FourCC and format tag types are shown by their code.
    s.guids = DataRow("{E436EB88-524F-11CE-9F53-0020AF0BA770}", "subtype", "MEDIASUBTYPE_Avi") +
              DataRow("{E436EB8B-524F-11CE-9F53-0020AF0BA770}", "subtype", "MEDIASUBTYPE_WAVE") +
              DataRow("{E436EB7E-524F-11CE-9F53-0020AF0BA770}", "subtype", "MEDIASUBTYPE_RGB32");
    RecordingMessages messages;
    EXPECT_TRUE(codecs_.LoadFromText(s.Text(), messages, "test"));
}

int ChainLab::Add(int kind, std::string name, std::vector<LabPin> pins, const Guid& clsid, std::string driverText) {
    CodecRecord r;
    r.nKind = kind;
    r.szName = name;
    r.szFriendlyName = std::move(name);
    r.szDriverText = std::move(driverText);
    if (!clsid.IsNull()) r.szClsid = clsid.RegistryText();
    for (const LabPin& pin : pins) {
        PinTypes& p = r.pins[static_cast<size_t>(r.nPins++)];
        p.bOutput = pin.output;
        p.nTypes = static_cast<int>(pin.types.size());
        for (size_t i = 0; i < pin.types.size(); ++i) p.types[i] = pin.types[i];
    }
    records_.push_back(std::move(r));
    // The size after the push is the new record's number: the first one added is 1, which leaves 0
    // free for a stage without a filter.
    return static_cast<int>(records_.size());
}

int ChainLab::Vfw(const char* fourcc, std::string name, std::string driverText) {
    const int at = Add(kKindVfw, std::move(name), {}, kClsidAviDec, std::move(driverText));
    records_.back().szFormat = fourcc;
    return at;
}

int ChainLab::Acm(uint16_t tag, std::string name, std::string driverText) {
    const int at = Add(kKindAcm, std::move(name), {}, {}, std::move(driverText));
    records_.back().acmFormatTag.dwFormatTag = tag;
    return at;
}

int ChainLab::Renderer(const Guid& clsid, std::string name, std::vector<MediaTypePair> inputs, std::string driverText) {
    return Add(kKindRenderer, std::move(name), {{false, std::move(inputs)}}, clsid, std::move(driverText));
}

int ChainLab::VideoRenderer(std::vector<MediaTypePair> inputs) {
    return Renderer(media::kClsidVideoRendererDefault, "Video Renderer", std::move(inputs));
}

int ChainLab::AudioRenderer(std::vector<MediaTypePair> inputs) {
    return Renderer(media::kClsidDSoundRender, "Audio Renderer", std::move(inputs));
}

int ChainLab::AviSplitter() {
    return Add(kKindDirectShow, "AVI Splitter",
               {{false, {kAviSource}}, {true, {{kVideo, kGuidNull}}}, {true, {{kAudio, kGuidNull}}}},
               *Guid::Parse(kAviSplitterClsid), "quartz.dll");
}

ChainInventory ChainLab::Build() const {
    auto inv = std::make_shared<CCodecInventory>();
    for (const CodecRecord& r : records_) {
        CodecRecord* slot = inv->Slot(inv->nCapacity);
        EXPECT_NE(slot, nullptr);
        // EXPECT_NE only records the failure and goes on, so the loop has to stop itself before it
        // writes through a null slot.
        if (!slot) break;
        *slot = r;
        inv->Commit();
    }
    // VFW and ACM records have no pins until this pass, so the chain records must be made after
    // it.
    inv->FinishRecords(codecs_);
    for (int i = 0; i < inv->Count(); ++i) CacheClassification(inv->records[static_cast<size_t>(i)]);
    inv->chains = std::make_shared<const ChainRecords>(MakeChainRecords(*inv));
    inv->bLoaded.store(1);
    return ChainInventory(inv);
}

}  // namespace zimra::test
