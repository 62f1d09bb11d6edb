/*
 * Shows the codec lists as table dialogs and runs the commands of their row menus, working on its
 * own copy of the inventory's records. Each Show method calls Refresh first, then builds a table,
 * hands its Spec to a dialog and runs it through ShowTable. While a list is open Refresh keeps the
 * copy, so record indexes and references held by outer lists stay valid when a menu opens another
 * list on top. Tables and entries are locals declared before the dialog, because its rows and
 * callbacks refer to them.
 */
#include "app/desktop/codec_lists/codec_list_views.h"

#include <QMenu>

#include "app/desktop/codec_lists/qt_management_prompts.h"
#include "app/desktop/common/qt_text.h"
#include "app/desktop/table_dialog/table_dialog.h"
#include "inventory/codec_inventory.h"
#include "inventory/codec_predicates.h"
#include "parsers/codecdb/guid_naming.h"
#include "session/settings.h"

namespace zimra {

namespace {

// A menu entry; an entry with a command of the table dialog (or of its
// owner's range) runs through the dialog, the lists' own run `own`.
QAction* Entry(QMenu& menu, std::string_view text, int command, bool enabled, const std::function<void()>& own = {}) {
    QAction* a = menu.addAction(QtText(text));
    a->setData(command);
    a->setEnabled(enabled);
    if (own) QObject::connect(a, &QAction::triggered, own);
    return a;
}

// The media-type lists' copy commands.
void TypeListCopyEntries(QMenu& menu) {
    Entry(menu, "Copy &Line to Clipboard as Text\tCtrl+C", kTableCopyLine, true);
    Entry(menu, "Copy &Table to Clipboard as Text", kTableCopyAll, true);
}

constexpr std::string_view kMediaTypesCaption = "View / Edit MediaTypes";
constexpr std::string_view kOnlyAmbiguous = "No non-ambiguous mediatypes.";
constexpr std::string_view kRemoveCaption = "Remove Mediatype";
constexpr std::string_view kRemovedCaption = "Remove Media Subtype";

std::string RemoveQuestion(const std::string& subtype, const std::string& filter) {
    return "This will remove media subtype\r\n" + subtype + "\r\nfrom the \"acceptability types\" list for codec " +
           filter +
           ".\r\n\r\nThis will make it much more unlikely for the codec to be selected\r\nwhen attempting to render "
           "this mediatype in the future.";
}

}  // namespace

// Dialogs run modally unless `run` is replaced. Prompts that the caller did not supply are made
// and owned here, so Context can rely on services_.prompts being set.
CodecListViews::CodecListViews(CodecListServices services)
    : run([](CTableDialog& d) { d.exec(); }), services_(std::move(services)) {
    if (!services_.prompts) {
        ownPrompts_ = std::make_unique<QtManagementPrompts>();
        services_.prompts = ownPrompts_.get();
    }
}

CodecListViews::~CodecListViews() = default;

// False means there is no inventory to show. True does not mean that the copy is current, since an
// open list holds it back.
bool CodecListViews::Refresh() {
    std::shared_ptr<const CCodecInventory> now = services_.inventory ? services_.inventory() : nullptr;
    if (!now) return false;
    // A list open on the records keeps them until it closes.
    if (now != inventory_ && openLists_ == 0) {
        // Keeping the shared pointer holds the old inventory alive, so its address cannot be
        // reused and the comparison above stays reliable.
        inventory_ = now;
        count_ = std::clamp(now->Count(), 0, static_cast<int>(now->records.size()));
        records_.assign(now->records.begin(), now->records.begin() + count_);
    }
    return true;
}

ManagementContext CodecListViews::Context(QWidget* owner) {
    // Prompts made here are told the current window, while prompts from the caller are left as
    // they are. The cast holds because the constructor puts no other type in ownPrompts_.
    if (ownPrompts_) static_cast<QtManagementPrompts*>(ownPrompts_.get())->SetOwner(owner);
    return {services_.registry, services_.messages, *services_.prompts, services_.server, services_.steps};
}

// The entry is captured by value, so the action still has its type and designation if the list
// behind the menu is rebuilt.
void CodecListViews::FilterSearchEntries(QMenu& menu, const MediaTypeEntry& entry, QWidget* owner) {
    Entry(menu, "List All Filters &Accepting This Format", kCmdListAccepting, true,
          [=, this] { ShowFiltersForType(owner, entry, false); });
    Entry(menu, "List All Filters &Producing This Format", kCmdListProducing, true,
          [=, this] { ShowFiltersForType(owner, entry, true); });
}

void CodecListViews::ShowTable(CTableDialog& dialog) {
    // Raised before the dialog runs, as commands inside it call Refresh again. It is a count and
    // not a flag because lists nest: media types over the filter list make 2, and closing the
    // inner one must leave 1.
    ++openLists_;
    if (run) run(dialog);
    --openLists_;
}

bool CodecListViews::FilterListMenu(int record, QMenu& menu, QWidget* owner) {
    if (record < 1 || record >= count_) return false;
    const CodecMenuState state =
        EnableCodecMenu(records_[static_cast<size_t>(record)], services_.settings.ExpertMode != 0);
    Entry(menu, "&Detailed Properties", kCmdDetailedProperties, true, [=, this] { ShowFilterDetails(owner, record); });
    Entry(menu, "&View Mediatypes", kCmdViewMediaTypes, true, [=, this] { ShowMediaTypes(owner, record); });
    // This entry and the next two have no action of their own; their numbers come back through the
    // command handler to FilterListCommand.
    Entry(menu, "&Re-Register Filter", kCmdReRegisterFilter, state.reregister);
    Entry(menu, "&Un-Register Filter", kCmdUnRegisterFilter, state.unregister);
    Entry(menu, "&Set Filter Merit...", kCmdSetFilterMerit, state.setMerit);
    Entry(menu, "&Copy Line to Clipboard as Text\tCtrl C", kTableCopyLine, true);
    Entry(menu, "Copy Table to Clipboard as Text", kTableCopyAll, true);
    return true;
}

void CodecListViews::FilterListCommand(CTableDialog& dialog, OwnedTable& table, int command, int record,
                                       QWidget* owner) {
    if (record < 1 || record >= count_) return;
    CodecRecord& r = records_[static_cast<size_t>(record)];
    const bool expert = services_.settings.ExpertMode != 0;
    // Worked out afresh, so a command that arrives although its menu entry was disabled still does
    // nothing.
    const CodecMenuState state = EnableCodecMenu(r, expert);
    ManagementContext ctx = Context(&dialog);
    switch (command) {
    case kTableOpenRow: ShowFilterDetails(owner, record); break;
    case kCmdSetFilterMerit:
        if (!state.setMerit) return;
        if (SetMerit(ctx, r) == ManagementOutcome::Done) {
            // The list shows the new merit.
            const int highlighted = table.spec.highlightedRow;
            // Built with 0, the new table has no highlight, so the row remembered from the old one
            // is put back; the row order is unchanged. The dialog's rows point into the cells
            // replaced here, so ReplaceRows must follow before they are read again.
            table = FilterListTable(records_, count_, 0);
            table.spec.highlightedRow = highlighted;
            dialog.ReplaceRows(table.Spec());
        }
        break;
    case kCmdReRegisterFilter:
        if (state.reregister) (void)RegisterServer(ctx, r, false);
        break;
    case kCmdUnRegisterFilter:
        if (state.unregister) (void)RegisterServer(ctx, r, true);
        break;
    default: break;
    }
}

void CodecListViews::ShowFilterList(QWidget* owner, int highlightRecord) {
    if (!Refresh()) return;
    OwnedTable table = FilterListTable(records_, count_, highlightRecord);
    TableSpec spec = table.Spec();
    // Null until the dialog exists: the callbacks go into the spec before the dialog is made from
    // it, and capture this variable by reference to see the pointer set later.
    CTableDialog* open = nullptr;
    spec.menuBuilder = [&, owner](int row, QMenu& menu) {
        return row >= 0 && row < static_cast<int>(table.rowRecord.size()) &&
               FilterListMenu(table.rowRecord[static_cast<size_t>(row)], menu,
                              open ? static_cast<QWidget*>(open) : owner);
    };
    spec.commandHandler = [&](int command, int row) {
        if (open && row >= 0 && row < static_cast<int>(table.rowRecord.size()))
            FilterListCommand(*open, table, command, table.rowRecord[static_cast<size_t>(row)], open);
    };
    CTableDialog dialog(std::move(spec), owner);
    open = &dialog;
    ShowTable(dialog);
}

void CodecListViews::ShowFilterDetails(QWidget* owner, int record) {
    if (!Refresh() || record < 1 || record >= count_) return;
    OwnedTable table = FilterDetailsTable(records_[static_cast<size_t>(record)], services_.codecs);
    CTableDialog dialog(table.Spec(), owner);
    ShowTable(dialog);
}

void CodecListViews::ShowMediaTypes(QWidget* owner, int record) {
    if (!Refresh() || record < 1 || record >= count_) return;
    MediaTypeList list = FilterMediaTypes(records_[static_cast<size_t>(record)]);
    // A filter with no types at all is not caught here and gets a table without rows.
    if (list.onlyAmbiguous) {
        services_.messages.Show(kMediaTypesCaption, kOnlyAmbiguous, MessageIcon::Information);
        return;
    }
    PrepareMediaTypeRows(list.entries, services_.codecs);
    OwnedTable table = MediaTypeTable(list.entries, &records_[static_cast<size_t>(record)], {});
    CTableDialog* open = nullptr;

    // The selected row's type goes from the filter's registration, and the
    // list shows the registration as it is then.
    auto remove = [&, record](int row) {
        if (!open || row < 0 || row >= static_cast<int>(list.entries.size())) return;
        CodecRecord& r = records_[static_cast<size_t>(record)];
        const MediaTypeEntry& entry = list.entries[static_cast<size_t>(row)];
        GuidNameOptions options;
        options.outputSize = 128;
        options.codeForms = true;
        const std::string subtype = NameGuid(services_.codecs, entry.minor, options).name;
        ManagementContext ctx = Context(open);
        if (!AskOkCancel(ctx.messages, kRemoveCaption, RemoveQuestion(subtype, r.szName), MessageIcon::Information))
            return;
        // The pin and type are slots in the record, not the row number, because skipped null pairs
        // make the two differ.
        const bool removed = RemoveMediaType(ctx, r, entry.pin, entry.type);
        services_.messages.Show(kRemovedCaption, removed ? "Media subtype removed" : "Failed to remove media subtype",
                                removed ? MessageIcon::Information : MessageIcon::Warning);
        if (!removed) return;
        // The entries are rebuilt from the record so that their slots fit what it holds now, ready
        // for the next removal. `entry` refers into the old list and must not be used from here
        // on.
        list = FilterMediaTypes(r);
        PrepareMediaTypeRows(list.entries, services_.codecs);
        table = MediaTypeTable(list.entries, &r, {});
        open->ReplaceRows(table.Spec());
    };
    TableSpec spec = table.Spec();
    // `remove` is copied, but it holds references to this method's locals, so it must not be
    // called after the method returns.
    spec.menuBuilder = [&, record, remove](int row, QMenu& menu) {
        if (row < 0 || row >= static_cast<int>(list.entries.size())) return false;
        // Needs both expert mode and a filter that allows it; otherwise the entry is shown
        // disabled.
        const bool removable =
            services_.settings.ExpertMode != 0 && CanRemoveMediaTypes(records_[static_cast<size_t>(record)]);
        FilterSearchEntries(menu, list.entries[static_cast<size_t>(row)], open);
        Entry(menu, "&Remove Mediatype  For This Filter...", kCmdRemoveMediaType, removable,
              [remove, row] { remove(row); });
        Entry(menu, "&New Mediatype (not implemented yet)", kCmdNewMediaType, false);
        TypeListCopyEntries(menu);
        return true;
    };
    CTableDialog dialog(std::move(spec), owner);
    open = &dialog;
    ShowTable(dialog);
}

void CodecListViews::ShowAllMediaTypes(QWidget* owner, const MediaTypePair& highlight) {
    if (!Refresh()) return;
    MediaTypeList list = AllMediaTypes(records_, count_);
    PrepareMediaTypeRows(list.entries, services_.codecs);
    OwnedTable table = MediaTypeTable(list.entries, nullptr, highlight);
    CTableDialog* open = nullptr;
    TableSpec spec = table.Spec();
    // No removal is offered: the entries here carry -1 for pin and type and name no place in a
    // record.
    spec.menuBuilder = [&](int row, QMenu& menu) {
        if (row < 0 || row >= static_cast<int>(list.entries.size())) return false;
        FilterSearchEntries(menu, list.entries[static_cast<size_t>(row)], open);
        TypeListCopyEntries(menu);
        return true;
    };
    CTableDialog dialog(std::move(spec), owner);
    open = &dialog;
    ShowTable(dialog);
}

// When a menu of an open list calls this, Refresh keeps the copy, so the filters found come from
// the same records as the type.
void CodecListViews::ShowFiltersForType(QWidget* owner, const MediaTypeEntry& entry, bool producing) {
    if (!Refresh()) return;
    OwnedTable table = FiltersForTypeTable(records_, count_, entry, producing);
    CTableDialog dialog(table.Spec(), owner);
    ShowTable(dialog);
}

}  // namespace zimra
