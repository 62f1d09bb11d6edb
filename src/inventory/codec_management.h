// Codec management, for the expert: a record's merit, the re- and
// un-registration of its server file, the removal of one media type a
// filter registers, and the dummy filter that follows every merit change.
// Every change is written to the registry and then handed to the program's
// rank step (which applies the user's choices to GStreamer's ranks in the
// programs that run GStreamer), so that GStreamer's own autoplugging follows
// it. Registering a file anew needs GStreamer too: the program hands that
// step in as well, and this library links none.
//
// A change is made on the record's own instances only (record_instances.h),
// each rewritten from its own FilterData: merits the user did not choose,
// other filters' registrations and types other than the one selected stay
// as they are. The outcome goes to the message sink with the system's texts,
// and so do the OK / Cancel questions; the merit is asked for through the
// prompts. A dialog answers in the desktop program, the command line in the
// console.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_sink.h"
#include "inventory/codec_record.h"
#include "platform/media/media_result.h"
#include "platform/media/server_unregistration.h"

namespace zimra {

class Registry;

// The question that needs more than OK or Cancel (those go to the message
// sink's Ask).
class ManagementPrompts {
public:
    virtual ~ManagementPrompts() = default;
    // The "Set Merit" dialog opened on `current`: the merit chosen, or none
    // for Cancel.
    virtual std::optional<uint32_t> AskMerit(uint32_t current) = 0;
};

// What the program brings that needs GStreamer: media::RegisterServerFile
// and media::ApplyUserRanks. Without the first, re-registering fails; without
// the second, no ranks are applied in this process.
struct ManagementSteps {
    std::function<media::ServerResult(Registry&, const std::string&, const media::ServerCallOptions&)> registerServer;
    std::function<void(Registry&)> applyRanks;
};

struct ManagementContext {
    Registry& registry;
    MessageSink& messages;
    ManagementPrompts& prompts;
    // The registration lock's folder and the program's own file (the server
    // of the built-in wrappers and of the dummy filter).
    media::ServerCallOptions server;
    ManagementSteps steps;
};

// Commands of the codec list's menu.
inline constexpr int kCmdDetailedProperties = 32873;
inline constexpr int kCmdViewMediaTypes = 32872;
inline constexpr int kCmdReRegisterFilter = 35301;
inline constexpr int kCmdUnRegisterFilter = 35302;
inline constexpr int kCmdSetFilterMerit = 35200;

struct CodecMenuState {
    bool reregister = false;
    bool unregister = false;
    bool setMerit = false;
};
// Re-Register for DirectShow filters and DMOs; Un-Register for them in
// expert mode only; Set Merit in expert mode only.
CodecMenuState EnableCodecMenu(const CodecRecord& record, bool expertMode);
// Whether a filter's own registration holds the types its list shows, so
// that one of them can be removed: DirectShow filters, the wrapper and
// renderers (the types of driver records are made up from their codes).
bool CanRemoveMediaTypes(const CodecRecord& record);

// The Set Merit dialog's number reader: skips a leading two characters when
// the second is 'x', then reads hexadecimal digits (either case) to the
// end; any other character gives 0xFFFFFFFF.
uint32_t ParseHexText(std::string_view text);
// A merit as the user may enter it: 1 to 8 hexadecimal digits with an
// optional "0x" (or "0X"); none for anything else.
std::optional<uint32_t> ParseMeritText(std::string_view text);

enum class ManagementOutcome { Done, Unchanged, Cancelled, Failed };

// Asks for the record's new merit and writes it: a DMO's "Merit" value, or
// the FilterData merit of the record's instances (after a caution for VFW
// and ACM records). A merit equal to the one shown writes nothing. On
// success the record's dwMerit and szMerit take the new value.
ManagementOutcome SetMerit(ManagementContext& ctx, CodecRecord& record);

// Un-registers (true) or re-registers the record's server file, after
// deleting the "Merit" override of its class; the Part's result code: 0
// done, 1 no file, 2 file not there, 3 not a server file, 4 the call failed.
int RegisterServer(ManagementContext& ctx, const CodecRecord& record, bool unregister);
// The same for a server file named by the console, with the records it
// serves (whose classes' "Merit" overrides are deleted).
int RegisterServerFile(ManagementContext& ctx, const std::string& file, const std::vector<const CodecRecord*>& served,
                       bool unregister);

// Removes type `type` of pin `pin` (as the record holds them) from the
// record's own registration: the same {major, subtype} pair on the same pin
// of each instance, nothing else. False, with nothing written, when the
// record's kind has no registration of its own or no instance holds the
// pair there. On success the record's pins are read again from the
// registry.
bool RemoveMediaType(ManagementContext& ctx, CodecRecord& record, int pin, int type);

// Registers (true) or removes the dummy filter "Riziv Izivoru".
media::HResult RegisterDummyFilter(ManagementContext& ctx, bool registerIt);

// The dummy filter.
inline constexpr std::string_view kDummyFilterName = "Riziv Izivoru";
inline constexpr Guid kDummyFilterClsid = GuidConstant("{56ACC589-DD55-458B-BD5A-59FF514412D0}");
inline constexpr uint32_t kDummyFilterMerit = 0x200000;

// Texts and captions.
inline constexpr std::string_view kSetMeritCaption = "Set Codec Merit";
inline constexpr std::string_view kMeritAccessFailed = "Failed to access codec merit value";
inline constexpr std::string_view kMeritChangeFailed = "Failed to change merit.\r\n";
inline constexpr std::string_view kCautionCaption = "Merit Set";
inline constexpr std::string_view kCautionText =
    "Caution: VFW and ACM codecs do not support register/unregister.\r\n"
    "Make a note of the current value so it can be manually restored if desired.";
inline constexpr std::string_view kRestoreDefaultsCaption = "Restore Defaults";

// "Successfully changed merit from 0x%08x to 0x%08x\r\n".
std::string MeritChangedText(uint32_t from, uint32_t to);
// The Restore Defaults box's text for a result code.
std::string_view RegisterServerText(int code, bool unregister);

}  // namespace zimra
