// The codec and filter lists in the table dialog, with their menus: the list
// of all codecs and filters (details, media types, and in Expert Mode the
// codec management commands), the details of one, the media types of one
// filter (the filters accepting or producing one, and in Expert Mode its
// removal) or of the whole machine, and the filters of a type.
//
// The views work on a copy of the inventory's records, taken when a list
// opens on an inventory they have not seen: a management command changes
// the copy's record as it changed the registry (its merit, its types), so
// that the lists show it until the inventory is loaded again.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/desktop/codec_lists/codec_list_tables.h"
#include "inventory/codec_management.h"

class QMenu;
class QWidget;

namespace zimra {

class CAppSettings;
class CCodecDataFile;
class CCodecInventory;
class CTableDialog;

struct CodecListServices {
    // The inventory once it is loaded (the lists wait for it even with codec
    // interaction off); null when there is none.
    std::function<std::shared_ptr<const CCodecInventory>()> inventory;
    const CCodecDataFile& codecs;
    CAppSettings& settings;  // ExpertMode
    Registry& registry;
    MessageSink& messages;
    // The merit question; null: the program's own dialog. (The OK / Cancel
    // questions go to `messages`.)
    ManagementPrompts* prompts = nullptr;
    ManagementSteps steps;
    media::ServerCallOptions server;
};

// Menu commands of the media-type lists.
inline constexpr int kCmdListAccepting = 32870;
inline constexpr int kCmdListProducing = 32871;
inline constexpr int kCmdRemoveMediaType = 32874;
inline constexpr int kCmdNewMediaType = 32875;

class CodecListViews {
public:
    explicit CodecListViews(CodecListServices services);
    ~CodecListViews();

    // "All Codecs and Filters", the row of `highlightRecord` (0: none)
    // highlighted and in view.
    void ShowFilterList(QWidget* owner, int highlightRecord = 0);
    void ShowFilterDetails(QWidget* owner, int record);
    void ShowMediaTypes(QWidget* owner, int record);
    // Every type of the machine, `highlight`'s row highlighted.
    void ShowAllMediaTypes(QWidget* owner, const MediaTypePair& highlight = {});
    void ShowFiltersForType(QWidget* owner, const MediaTypeEntry& entry, bool producing);

    // Shows a table: modally, unless a test looks at it instead.
    std::function<void(CTableDialog&)> run;

    // The records the lists show (the copy), and how many are in use.
    const std::vector<CodecRecord>& Records() const { return records_; }
    int Count() const { return count_; }

private:
    // Takes the inventory's records when it is another inventory than last
    // time; false when there is none.
    bool Refresh();
    ManagementContext Context(QWidget* owner);
    bool FilterListMenu(int record, QMenu& menu, QWidget* owner);
    void FilterListCommand(CTableDialog& dialog, OwnedTable& table, int command, int record, QWidget* owner);
    void ShowTable(CTableDialog& dialog);
    // The entries that list the filters accepting or producing a type.
    void FilterSearchEntries(QMenu& menu, const MediaTypeEntry& entry, QWidget* owner);

    CodecListServices services_;
    std::shared_ptr<const CCodecInventory> inventory_;
    std::vector<CodecRecord> records_;
    int count_ = 0;
    int openLists_ = 0;
    std::unique_ptr<ManagementPrompts> ownPrompts_;
};

}  // namespace zimra
