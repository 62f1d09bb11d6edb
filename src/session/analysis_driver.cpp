/*
 * Takes a file from opening to export. AnalyseCurrentFile picks the queue entry, AnalyseFile opens
 * it and surrounds the analysis with render test and export work, and AnalyseOpenedFile identifies
 * the container, sends it down the RIFF or MPEG path and presents the findings. The steps meet in
 * state_, which the parsers fill and the presentation reads, so ResetReport has to clear it before
 * parsing. Render tests, exporter and chain search are optional, and their steps are skipped when
 * the pointer is null.
 */
#include "session/analysis_driver.h"

#include <cstdio>

#include "core/media_file_reader.h"
#include "core/number_format.h"
#include "parsers/codecdb/codec_data_file.h"
#include "parsers/container/signatures.h"
#include "parsers/mpeg/mpeg_demux.h"
#include "parsers/mpeg/stream_scanners.h"
#include "parsers/riff/avi_assessment.h"
#include "parsers/riff/riff_walker.h"
#include "presentation/codec_status.h"
#include "presentation/presentation.h"
#include "records/stream_values.h"
#include "session/settings.h"

namespace zimra {

namespace {

// The file's name without folder and extension, for the window title.
std::string TitleName(const std::string& path) {
    // Cuts at the last dot unless that dot comes first: "/a/clip.tar.gz" becomes "clip.tar", while
    // "/a/.avi" stays ".avi".
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string FileName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CAnalysisDriver::CAnalysisDriver(ReportSink& sink, CResultFieldTable& fields, CAppSettings& settings,
                                 const CCodecDataFile& codecs, MessageSink& messages)
    : report_(sink, fields),
      settings_(settings),
      codecs_(codecs),
      messages_(messages),
      reader_(std::make_unique<CMediaFileReader>()) {}

CAnalysisDriver::~CAnalysisDriver() = default;

// Replaces the reader object, so it must not run during an analysis, which holds a reference to
// the old one.
void CAnalysisDriver::SetReaderSizes(const ReaderSizes& sizes) { reader_ = std::make_unique<CMediaFileReader>(sizes); }

void CAnalysisDriver::AnalyseCurrentFile() {
    FileQueue& queue = state_.queue;
    const std::string* entry = queue.Current();
    if (!entry) return;
    // A copy: nothing the analysis does may change the path under it.
    const std::string path = *entry;
    AnalyseFile(path);

    // A failed open returns before ResetReport, so bBatchStop may still be the previous file's;
    // testing bFileOpened keeps it from stopping the batch.
    if (state_.bFileOpened && queue.nBatchMode == kBatchStopOnProblem && state_.bBatchStop)
        queue.nBatchMode = kBatchNone;  // the batch timer sees this and stops

    // nCurrent counts from 0: index 2 in a queue of 12 gives "  3/12 ", padded so that the slash
    // keeps its place.
    char caption[32];
    std::snprintf(caption, sizeof caption, "%3d/%-3d", queue.nCurrent + 1, queue.Count());
    queue.nextFileCaption = caption;
    report_.sink.SetNextFileButton(true, true, caption);
    if (queue.Count() <= 1) report_.sink.SetNextFileButton(false, false, caption);
}

bool CAnalysisDriver::AnalyseFile(const std::string& path) {
    // Comes before the path and the render state are overwritten, as until then they describe the
    // file whose tests are being ended.
    if (renderTests_) renderTests_->EndTestsForNewFile();
    state_.ansiPath = path;
    state_.renderState = kRenderIdle;
    state_.renderErrorCode = 0;
    state_.bFileOpened = 0;

    CMediaFileReader& reader = *reader_;
    // The file stays open for the whole sequence, export included.
    struct CloseAtEnd {
        // Closes on each way out, the failed open included, so nothing that runs after AnalyseFile
        // can count on an open reader.
        CMediaFileReader& r;
        ~CloseAtEnd() { r.Close(); }
    } closeAtEnd{reader};
    reader.Close();
    if (!reader.Open(path)) {
        ShowWarning(messages_, "File Open Failure", "Unable to open file " + path + ":\n\n", reader.LastErrorText());
        return false;
    }
    state_.bFileOpened = 1;
    report_.sink.SetTitle(appTitle_ + ": " + TitleName(path));

    AnalyseOpenedFile(reader);

    // Has to follow the analysis, whose ResetReport empties the panes and releases the render
    // objects; a line added earlier would be lost.
    if (settings_.UseCodecInfo && renderTests_) renderTests_->ResetRenderTests(state_);
    else if (!settings_.UseCodecInfo) report_.AddLine(Pane::Render, kRenderingDisabled);

    report_.fields.FormatField("CONT_TOTAL_BITRATE", 0, "%d", state_.container.nSysBitrate);

    // Read only now, since ResetRenderTests was handed the state and may have changed it. In the
    // idle, failed and succeeded states the export can be written at once; in any other it is
    // marked pending, so that it is not written ahead of the test's outcome.
    int rs = state_.renderState;
    if (rs == kRenderIdle || rs == kRenderFailed || rs == kRenderSucceeded) {
        if (exporter_) exporter_->ExportCurrentFile(state_.ansiPath);
    } else {
        state_.bExportPending = 1;
    }
    return true;
}

void CAnalysisDriver::AnalyseOpenedFile(CMediaFileReader& reader) {
    // Clears the previous file's records and boxes, so it must precede everything that fills them.
    ResetReport(true);
    ContainerRecord& c = state_.container;
    CResultFieldTable& fields = report_.fields;

    report_.SetBox(Box::FileName, state_.ansiPath);
    fields.SetField("FILE_NAME_WITH_PATH", 0, reader.AnsiPath());
    fields.SetField("FILE_NAME", 0, FileName(reader.AnsiPath()));

    c.qwFileSize = reader.FileSize();
    report_.SetBox(Box::FileSize, SizeDescription(static_cast<int64_t>(c.qwFileSize)));
    fields.SetField("FILE_SIZE", 0, GroupedNumber(static_cast<int64_t>(c.qwFileSize)));

    // An empty file stops here with its name and size already shown; no parser or presentation
    // runs.
    if (reader.DataLength() == 0) {
        c.nContainerType = kContainerEmpty;
        report_.AddLine(Pane::Container, "File is empty. Its length is zero bytes.");
        report_.AddLine(Pane::Container, "It is blank, barren and bare - vacant, vacuous, and void.");
        report_.AddLine(Pane::Container, "It is a degenerate case.");
        return;
    }

    // Length and tag size are taken before identification, during which DataLength can shrink by a
    // leading tag. A 4096-byte file that is all tag has 4096 here and 0 afterwards.
    const int64_t dataBeforeTag = reader.DataLength();
    const uint64_t tagBytes = Id3v2TagSize(reader.Head());
    if (const SignatureRow* row = IdentifyContainer(reader)) c.nContainerType = row->typeId;
    if (tagBytes > 0 && reader.DataLength() == 0) {
        ReportTagOnlyFile(tagBytes, static_cast<uint64_t>(dataBeforeTag));
        return;
    }

    CdImageInfo cd = reader.CdInfo();
    c.bCdImage = cd.bCdImage;
    c.nSectorSize = cd.nSectorSize;
    if (cd.bCdImage) {
        char line[64];
        std::snprintf(line, sizeof line, "CD image file, sec size = %d", cd.nSectorSize);
        report_.AddLine(Pane::Container, line);
    }

    // An unrecognised file takes the default branch too, so the MPEG analysis gets a try at it.
    switch (c.nContainerType) {
    case kContainerAvi:
    case kContainerWave:
    case kContainerCdxa: AnalyseRiff(reader); break;
    case kContainerMpegTs:
    case kContainerMatroska:
    case kContainerWebm:
        // Their packets carry MPEG data in a multiplex of their own, which
        // the program stream demultiplexer would misread.
        break;
    default: AnalyseMpeg(reader, state_); break;
    }

    // The MPEG analysis found something in a file without a known type. A CDXA payload also
    // arrives this way, because AnalyseRiff sets its type back to unknown.
    if (c.nContainerType == kContainerUnknown && c.nMpegType != 0) c.nContainerType = kContainerMpeg;

    // Must follow all parsing, as it collects pointers to the streams now in the slots; the
    // selector and ShowAudioStream below rely on it.
    RebuildPresentedAudio();

    // Looked up anew by type, since the type may have changed after identification, as when a CDXA
    // file turns out to hold MPEG.
    state_.containerRow = RowForType(c.nContainerType);
    if (const SignatureRow* row = state_.containerRow) {
        // AVI and MPEG get findings of their own further down, so the generic lines are left to
        // the other types.
        if (c.nContainerType != kContainerAvi && c.nContainerType != kContainerMpeg) {
            report_.AddLine(Pane::Container, "File Type: " + std::string(row->description));
            report_.AddLine(Pane::Container, "Mime Type: " + std::string(row->mimeType));
        }
        fields.SetField("CONT_BASETYPE", 0, row->description);
    }

    if (c.nContainerType == kContainerAvi) {
        AssessAvi(state_, report_);
        CheckAviIntegrity(reader, state_, report_);
    } else if (c.nContainerType == kContainerMpeg) {
        ShowMpegSummary(state_, report_);
        ShowUserData(state_, report_);
    }

    // The codec inventory, loading meanwhile, is waited for before the
    // presentation asks it.
    if (settings_.UseCodecInfo && chains_) chains_->WaitForInventory();
    PresentationContext ctx{state_, report_, &reader, codecs_, settings_.UseCodecInfo != 0, chains_};
    if ((c.nContainerType == kContainerAvi || c.nContainerType == kContainerMpeg) && c.nVideoCount > 0) {
        PresentVideo(ctx);
        PresentVideoCodec(ctx);
        PresentVideoFlags(ctx);
    }

    SetAudioSelector();
    state_.selectedAudio = 0;
    fields.FormatField("CONT_AUDIO_STREAM_COUNT", 0, "%d", c.nAudioCount);

    if (state_.PresentedAudio(0)) {
        ShowAudioStream(0);
    } else {
        report_.SetBox(Box::AudioCodecStatus, "");
    }
}

// A leading ID3v2 tag that reaches the end of the data leaves nothing to
// analyse; a tag declared longer than the file shows a cut file.
void CAnalysisDriver::ReportTagOnlyFile(uint64_t tagBytes, uint64_t dataBytes) {
    report_.AddLine(Pane::Container, "File holds only an ID3v2 tag: no media data follows it.");
    std::string size = "Tag size: " + GroupedNumber(static_cast<int64_t>(tagBytes)) + " bytes";
    // A tag of 5000 bytes in 4000 bytes of data is reported as 1000 past the end. The comparison
    // also keeps the unsigned subtraction from wrapping.
    if (tagBytes > dataBytes) {
        report_.AddLine(Pane::Container,
                        size + " (" + GroupedNumber(static_cast<int64_t>(tagBytes - dataBytes)) +
                            " bytes past the end of the file)",
                        Tone::Bad);
    } else {
        report_.AddLine(Pane::Container, size);
    }
}

void CAnalysisDriver::AnalyseRiff(CMediaFileReader& reader) {
    ContainerRecord& c = state_.container;
    c.nWalkResult = WalkRiff(reader, state_, report_);
    // A WAVE file counts as one audio stream whatever the walk found.
    if (c.nContainerType == kContainerWave) c.nAudioCount = 1;

    if (c.nContainerType == kContainerCdxa && state_.cdxaPayloadPos != 0) {
        // Keeps the fact that this was CDXA, since the container type is overwritten below.
        c.bCdxa = 1;
        // The walk's audio slots hold nothing of the MPEG payload; the
        // demultiplexer starts from empty slots.
        for (int i = 0; i < 4; ++i) state_.streams.Release(state_.slots[static_cast<size_t>(i)]);
        (void)reader.Skip(state_.cdxaPayloadPos);
        // Unknown lets AnalyseOpenedFile promote the type to MPEG if the demultiplexer finds any;
        // otherwise it stays unknown. The return skips the scans below, whose slots were just
        // emptied.
        c.nContainerType = kContainerUnknown;
        AnalyseMpeg(reader, state_);
        return;
    }
    if (!state_.video->data.empty()) ScanGatheredVideo(*state_.video);
    // The declared count can exceed the slots scanned: with 6 streams only the first 4 are, and a
    // declared stream may have left its slot empty.
    int gathered = c.nAudioCount < 4 ? c.nAudioCount : 4;
    for (int i = 0; i < gathered; ++i)
        if (MediaStream* s = state_.slots[static_cast<size_t>(i)].get()) ScanGatheredAudio(*s);
}

// Packs the recognised audio streams together: with audio in slots 0 and 2 only, they become
// presented streams 0 and 1. The table borrows its pointers and the slots keep ownership.
void CAnalysisDriver::RebuildPresentedAudio() {
    state_.presentedAudio.fill(nullptr);
    state_.presentedAudioCount = 0;
    for (auto& slot : state_.slots) {
        if (!slot || !IsAudioStream(*slot)) continue;
        if (state_.presentedAudioCount >= 4) break;
        state_.presentedAudio[static_cast<size_t>(state_.presentedAudioCount++)] = slot.get();
    }
}

// The selector offers the streams that can be shown: a declared stream that no
// scanner recognised has nothing to present.
void CAnalysisDriver::SetAudioSelector() {
    // With two presented streams, button 0 is selected, button 1 available and the rest disabled.
    int n = state_.presentedAudioCount;
    report_.sink.SetAudioButton(0, n >= 1 ? ButtonState::Selected : ButtonState::Disabled);
    for (int k = 1; k < kAudioButtonCount; ++k)
        report_.sink.SetAudioButton(k, n > k ? ButtonState::Available : ButtonState::Disabled);
}

// The index counts presented streams, not slots. Without such a stream the audio boxes are blanked
// and the selection stays as it was.
void CAnalysisDriver::ShowAudioStream(int k) {
    MediaStream* stream = state_.PresentedAudio(k);
    if (!stream) {
        report_.SetBox(Box::Audio, "");
        report_.SetBox(Box::AudioCodec, "");
        report_.SetBox(Box::AudioCodecStatus, "");
        report_.sink.SetBoxBackground(Box::AudioCodecStatus, std::nullopt);
        return;
    }
    state_.selectedAudio = k;
    // Buttons without a stream are not touched and keep the disabled state SetAudioSelector gave
    // them.
    for (int i = 0; i < kAudioButtonCount; ++i) {
        if (i == k) report_.sink.SetAudioButton(i, ButtonState::Selected);
        else if (state_.PresentedAudio(i)) report_.sink.SetAudioButton(i, ButtonState::Available);
    }
    // No reader is passed, because a call made after AnalyseFile has returned would find the file
    // closed.
    PresentationContext ctx{state_, report_, nullptr, codecs_, settings_.UseCodecInfo != 0, chains_};
    PresentAudioInfo(ctx, *stream, k);
    PresentAudioCodec(ctx, *stream, k);
}

void CAnalysisDriver::ResetReport(bool clearFileBoxes) {
    // Before anything of the report goes (a new load, the close command); an
    // analysis has ended its file's tests already.
    const int rs = state_.renderState;
    if (renderTests_ && (rs == kRenderStarting || rs == kRenderRunning)) renderTests_->EndTestsForNewFile();
    ReportSink& sink = report_.sink;
    if (clearFileBoxes) {
        sink.SetBox(Box::FileName, "");
        sink.SetBox(Box::FileSize, "");
    }
    state_.nVideoCodecStatus = 0;
    state_.nAudioCodecStatus = 0;
    report_.fields.Clear();
    // Relies on the order of the Box values: those from CodecType on are cleared every time, while
    // the file name and size boxes go only when clearFileBoxes asks for it.
    for (int b = static_cast<int>(Box::CodecType); b < kBoxCount; ++b) {
        sink.SetBox(static_cast<Box>(b), "");
        sink.SetBoxBackground(static_cast<Box>(b), std::nullopt);
    }
    for (int p = 0; p < kPaneCount; ++p) sink.ClearPane(static_cast<Pane>(p));
    for (int i = 0; i < kAudioButtonCount; ++i) sink.SetAudioButton(i, ButtonState::Disabled);
    for (int i = 0; i < kRenderButtonCount; ++i) sink.SetRenderButton(i, false);
    for (int i = 0; i < kTargetButtonCount; ++i) sink.SetTargetButton(i, false);
    for (int i = 0; i < kLampCount; ++i) sink.SetLamp(static_cast<Lamp>(i), kLampReset);

    if (renderTests_) renderTests_->ReleaseRenderObjects();
    for (auto& slot : state_.slots) state_.streams.Release(slot);
    // These pointers lead into the streams just released and would dangle if they were kept.
    state_.presentedAudio.fill(nullptr);
    state_.presentedAudioCount = 0;
    state_.selectedAudio = 0;
    state_.containerRow = nullptr;

    state_.container.Clear();
    state_.video->Clear();
    state_.cdxaPayloadPos = 0;
    state_.cdxaPayloadSize = 0;
    state_.aspectJob = AspectJob{};
    // Cleared for each analysis so that a problem in one file does not stop the batch at the next.
    state_.bBatchStop = 0;
}

}  // namespace zimra
