// The codec and filter lists on real widgets, over inventories made in the
// test: their rows, columns, colours and legends, the details of a record,
// the media-type lists, the filters of a type, their menus, and the codec
// management commands they lead to, against a registry written by hand.
#include <QAbstractButton>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/desktop/codec_lists/codec_list_tables.h"
#include "app/desktop/codec_lists/codec_list_views.h"
#include "app/desktop/set_merit_dialog/set_merit_dialog.h"
#include "app/desktop/table_dialog/table_dialog.h"
#include "desktop_fixture.h"
#include "inventory/codec_inventory.h"
#include "inventory/codec_predicates.h"
#include "inventory/directshow_enumeration.h"
#include "platform/media/filter_data.h"
#include "platform/media/media_guids.h"
#include "platform/media/media_keys.h"
#include "platform/registry.h"

namespace zimra::test {
namespace {

using media::kMajorAudio;
using media::kMajorVideo;

// Builds small inventories by hand, opens the lists over them and checks what the widgets hold.
// Record and Pin make the records, Inventory finishes them, and the test stores the result in the
// fixture before it opens a list. Views then builds the tables with a run hook that shows each
// dialog and hands it to the next callback queued by Look. The callbacks read cells and colours,
// select rows and trigger menu commands, which may open further dialogs through the same hook.
// ManagedLists adds a filter written to the registry, so that a command's effect can be read back
// from there as well as from the list.
const Guid kYuy2 = FourccSubtype(FourccCode("YUY2"));
// The media-type lists show this one by its padded code, " XVID    ", while YUY2 appears as plain
// "YUY2"; searches by text have to use the exact form.
const Guid kXvid = FourccSubtype(FourccCode("XVID"));
// A class id without a known name: the details show it bare, whereas the AVI splitter's gets
// CLSID_AviSplitter in front.
constexpr const char* kDecoderClsid = "{D0000000-0000-0000-0000-000000000001}";

// Reads from the top row down as displayed, so comparing the result with a list checks the sort
// order as well as the texts.
std::vector<std::string> Column(const CTableDialog& d, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < d.List()->rowCount(); ++r) out.push_back(d.List()->item(r, column)->text().toStdString());
    return out;
}
// Takes the colour of the first cell to stand for the row. The row has to exist, since item()
// returns null outside the table.
QColor Background(const CTableDialog& d, int displayRow) { return d.List()->item(displayRow, 0)->background().color(); }
// Matches the whole text and gives the first such row, or -1 if there is none. Rows are display
// positions, which change with sorting and are not record numbers.
int DisplayRowOf(const CTableDialog& d, int column, const std::string& text) {
    std::vector<std::string> c = Column(d, column);
    auto it = std::find(c.begin(), c.end(), text);
    return it == c.end() ? -1 : static_cast<int>(it - c.begin());
}
// Clears first, so that the given row is the one that SelectedRows and a command run afterwards
// see.
void Select(CTableDialog& d, int displayRow) {
    d.List()->clearSelection();
    d.List()->selectRow(displayRow);
}

// The filled menu of the first selected row.
struct Menu {
    explicit Menu(CTableDialog& d) {
        std::vector<int> rows = d.SelectedRows();
        // The order of the tests matters: front() needs a selected row, and calling an empty
        // menuBuilder would throw. When either is missing, shown stays false and the menu empty.
        shown = !rows.empty() && d.Spec().menuBuilder && d.Spec().menuBuilder(rows.front(), menu);
    }
    // Looks up a command by the number kept in the action's data, so the caption does not matter.
    // The result is null when the menu lacks the command; the action is to be used while this Menu
    // lives.
    QAction* Find(int command) {
        for (QAction* a : menu.actions())
            if (a->data().toInt() == command) return a;
        return nullptr;
    }
    // The texts are raw, with the & of the mnemonics and the tab before a shortcut. A separator
    // would show up as an empty text.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (QAction* a : menu.actions()) out.push_back(a->text().toStdString());
        return out;
    }
    QMenu menu;
    bool shown = false;
};

// nTypes says how many entries of types are in use. The list given has to fit the slots that
// PinTypes has, as the copy does not check.
PinTypes Pin(bool output, std::vector<MediaTypePair> types) {
    PinTypes p;
    p.bOutput = output;
    p.nTypes = static_cast<int>(types.size());
    for (size_t i = 0; i < types.size(); ++i) p.types[i] = types[i];
    return p;
}

// Fills in what the tests seldom vary: the friendly name equals the name, and the merit is
// 0x600000 with its text made from the same number, so the two agree. szFormat is left alone; a
// test that needs a certain format sets it, such as "ZZZZ" to sort last.
CodecRecord Record(int kind, std::string name, std::vector<PinTypes> pins, std::string clsid = "") {
    CodecRecord r;
    r.nKind = kind;
    r.szName = r.szFriendlyName = std::move(name);
    r.szClsid = std::move(clsid);
    r.nPins = static_cast<int>(pins.size());
    for (size_t i = 0; i < pins.size(); ++i) r.pins[i] = pins[i];
    r.dwMerit = 0x600000;
    r.szMerit = MeritText(r.dwMerit);
    r.szDriverText = "libgstexample.so";
    return r;
}

// An inventory of the records given, finished as a load finishes it.
std::shared_ptr<CCodecInventory> Inventory(const std::vector<CodecRecord>& records) {
    // The new inventory already counts an empty record 0, so the first record given becomes number
    // 1 and entry i of the vector becomes number i + 1.
    auto inv = std::make_shared<CCodecInventory>();
    for (const CodecRecord& r : records) {
        CodecRecord* slot = inv->Slot(inv->nCapacity);
        // Without a free slot the rest of the records are dropped silently, so a test with many
        // records should check Count().
        if (!slot) break;
        *slot = r;
        // The slot is filled before the commit that counts it as a record.
        inv->Commit();
    }
    inv->FinishRecords(ShippedCodecs());
    // Classification comes after FinishRecords, so that it sees the finished records. Record 0 is
    // included.
    for (int i = 0; i < inv->Count(); ++i) CacheClassification(inv->records[static_cast<size_t>(i)]);
    // No loader runs here, so the flags of a completed load are set by hand.
    inv->bLoaded = 1;
    inv->bThreadDone = 1;
    return inv;
}

// Answers the merit question as the test says.
struct ScriptedPrompts : ManagementPrompts {
    // Ignores the merit it is passed. While the member is unset, the answer is an empty optional.
    std::optional<uint32_t> AskMerit(uint32_t) override { return merit; }
    std::optional<uint32_t> merit;
};

// The OK / Cancel questions asked, as "caption|text".
std::vector<std::string> Questions(const RecordingMessages& m) {
    std::vector<std::string> out;
    // Plain messages, such as the report after a removal, are skipped, so counting the result
    // counts the questions alone.
    for (const auto& s : m.shown)
        if (s.question) out.push_back(s.caption + "|" + s.text);
    return out;
}

class CodecLists : public DesktopTest {
protected:
    // The views over `inventory`, their tables handed to `look` in turn
    // (the first opened first) instead of being shown modally.
    CodecListViews& Views(bool scripted = true) {
        // The views are built on the first call and reused, so `scripted` has an effect only then:
        // after Views(false), a plain Views() still has no scripted prompts.
        if (!views) {
            // Reads the fixture's member at each call instead of capturing its value, so the views
            // follow an inventory assigned later.
            CodecListServices s{[this] { return std::shared_ptr<const CCodecInventory>(inventory); },
                                ShippedCodecs(),
                                settings,
                                registry,
                                messages,
                                scripted ? &prompts : nullptr,
                                {},
                                {}};
            // Keeps the lock folder inside the test's own temporary folder.
            s.server.lockFolder = dir.path() / "zimra";
            s.server.programFile = "/usr/bin/zimra-test";
            views = std::make_unique<CodecListViews>(std::move(s));
            views->run = [this](CTableDialog& d) {
                // The dialog is really shown and its events processed before the look, because
                // isVisible() is false for every child of a hidden window and the checks for
                // hidden legends would then prove nothing.
                d.show();
                QApplication::processEvents();
                // Counts each dialog, including one with no look waiting for it.
                ++opened;
                if (!looks.empty()) {
                    // Moved out and erased before the call, since a look may queue another or open
                    // a dialog that comes back into this hook.
                    auto look = std::move(looks.front());
                    looks.erase(looks.begin());
                    look(d);
                }
            };
        }
        return *views;
    }
    // Looks are used first in, first out. One queued inside a running look goes to the next dialog
    // opened, provided that no others are waiting.
    void Look(std::function<void(CTableDialog&)> f) { looks.push_back(std::move(f)); }
    void Set(RegRoot root, const std::string& key, std::string_view name, RegValue v) {
        // On failure the assertion leaves only this helper, but when Set is called from SetUp the
        // failure still keeps the test body from running.
        ASSERT_TRUE(registry.SetValue(root, key, name, std::move(v)).ok());
    }

    Registry registry{dir.path() / "zimra", messages};
    ScriptedPrompts prompts;
    // Has to be assigned before a list is opened.
    std::shared_ptr<CCodecInventory> inventory;
    std::unique_ptr<CodecListViews> views;
    std::vector<std::function<void(CTableDialog&)>> looks;
    int opened = 0;
};

TEST_F(CodecLists, TheFilterListHasARowPerRecordInUseWithItsClassColour) {
    std::vector<CodecRecord> records;
    for (int i = 0; i < 117; ++i)
        records.push_back(Record(kKindDirectShow, "Decoder " + std::to_string(i),
                                 {Pin(false, {{kMajorVideo, kXvid}}), Pin(true, {{kMajorVideo, kYuy2}})}));
    CodecRecord problem = Record(kKindDirectShow, "Gone", {Pin(false, {{kMajorVideo, kXvid}})});
    // The problem's text replaces the driver file in the last column, and its colour takes the
    // place of the class colour.
    problem.nProblem = 2;
    problem.szProblem = "** File Missing: /usr/lib/libgone.so";
    records.push_back(problem);
    CodecRecord disabled = Record(kKindAcm, "ADPCM", {});
    disabled.acmFormatTag.dwFormatTag = 2;
    disabled.bAcmDisabled = 1;
    disabled.szAcmAlias = "msacm.adpcm";
    records.push_back(disabled);
    records.push_back(Record(kKindRenderer, "Video sink", {Pin(false, {{kMajorVideo, kYuy2}})}));
    inventory = Inventory(records);
    // 117 decoders, the problem, the disabled codec and the renderer make 120; the empty record 0
    // makes 121. The list below therefore has 120 rows.
    ASSERT_EQ(inventory->Count(), 121);

    Look([&](CTableDialog& d) {
        EXPECT_EQ(d.windowTitle(), "All Codecs and Filters");
        EXPECT_EQ(d.List()->rowCount(), 120);
        EXPECT_EQ(DisplayRowOf(d, 0, "-"), -1);  // never the empty record 0
        EXPECT_EQ(d.Spec().headers, (std::vector<std::string>{"Type", "Format", "Name", "ID", "Merit", "Driver File"}));
        EXPECT_EQ(d.Spec().widths, (std::vector<int>{80, 175, 245, 155, 120, 225}));
        EXPECT_EQ(d.SortColumn(), 1);  // by format
        const int gone = DisplayRowOf(d, 2, "Gone");
        ASSERT_GE(gone, 0);
        EXPECT_EQ(d.List()->item(gone, 5)->text(), "** File Missing: /usr/lib/libgone.so");
        EXPECT_EQ(Background(d, gone), QColor(255, 128, 128));
        const int adpcm = DisplayRowOf(d, 2, "ADPCM");
        // For a disabled ACM codec the driver column carries this warning, although the record has
        // a driver text.
        EXPECT_EQ(d.List()->item(adpcm, 5)->text(), "Warning: Codec is disabled");
        EXPECT_EQ(d.List()->item(adpcm, 0)->text(), "ACM");
        EXPECT_EQ(Background(d, DisplayRowOf(d, 2, "Decoder 7")), QColor(224, 255, 224));
        EXPECT_EQ(Background(d, DisplayRowOf(d, 2, "Video sink")), QColor(249, 248, 231));
        const char* legend[] = {"Decoder", "Splitter", "Renderer", "Other", "Special", "Problem"};
        const QColor colours[] = {{224, 255, 224}, {255, 224, 255}, {249, 248, 231},
                                  {255, 255, 255}, {192, 255, 255}, {255, 128, 128}};
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(d.KeyLabel(k)->text(), legend[k]);
            EXPECT_EQ(d.Swatch(k)->palette().color(QPalette::Window), colours[k]) << k;
        }
        // A row copied: its six texts.
        Select(d, DisplayRowOf(d, 2, "Video sink"));
        d.RunCommand(kTableCopyLine);
        // The two tabs in a row enclose the empty ID, as this record has no class id. The line
        // ends with a carriage return and a line feed.
        EXPECT_EQ(QApplication::clipboard()->text(), "REND\tYUY2\tVideo sink\t\t0x00600000\tlibgstexample.so\r\n");
    });
    Views().ShowFilterList(nullptr);
    EXPECT_EQ(opened, 1);
}

TEST_F(CodecLists, ARecordGivenOpensTheListWithItsRowYellowAndInView) {
    std::vector<CodecRecord> records;
    for (int i = 0; i < 200; ++i)
        records.push_back(Record(kKindDirectShow, "Filter " + std::to_string(i), {Pin(false, {{kMajorVideo, kXvid}})}));
    records[150].szFormat = "ZZZZ";  // sorts last
    inventory = Inventory(records);
    Look([&](CTableDialog& d) {
        // Waits for the window to be on screen, as the viewport's size and scroll position are
        // needed below.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        const int row = DisplayRowOf(d, 2, "Filter 150");
        // Being last of 200 rows, the record is in view only if the list has scrolled to it.
        EXPECT_EQ(row, d.List()->rowCount() - 1);
        EXPECT_EQ(Background(d, row), QColor(255, 255, 0));
        QRect shown = d.List()->visualItemRect(d.List()->item(row, 0));
        EXPECT_TRUE(d.List()->viewport()->rect().contains(shown.center()));
    });
    // Entry 150 of the vector is record 151, because record 0 is the empty one.
    Views().ShowFilterList(nullptr, 151);
    EXPECT_EQ(opened, 1);
}

TEST_F(CodecLists, TheDetailsOfAFilterSayWhatIsKnownOfIt) {
    CodecRecord splitter =
        Record(kKindDirectShow, "AVI Splitter",
               {Pin(false, {{media::kMajorStream, media::kSubtypeAvi}}), Pin(true, {{kMajorVideo, kGuidNull}})},
               "{1B544C20-FD0B-11CE-8C63-00AA0044B51E}");
    // With a full path set, the details show it as the driver file instead of the short driver
    // text from Record.
    splitter.szPath = "/usr/lib/gstreamer-1.0/libgstavi.so";
    CodecRecord decoder =
        Record(kKindDirectShow, "Decoder", {Pin(false, {{kMajorVideo, kXvid}}), Pin(true, {{kMajorVideo, kYuy2}})},
               kDecoderClsid);
    decoder.version.FileDescription = "Decoders of things";
    decoder.version.CompanyName = "Someone";
    // A version text that begins with a blank is left out of the details, which the search for
    // "Comments" below confirms.
    decoder.version.Comments = " begins with a blank";
    decoder.nProblem = 1;
    decoder.szProblem = "disabled for a while";
    inventory = Inventory({splitter, decoder});

    Look([&](CTableDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Filter Details for AVI Splitter");
        EXPECT_EQ(d.Spec().headers, (std::vector<std::string>{"Src", "Property", "Value"}));
        std::vector<std::string> src = Column(d, 0);
        EXPECT_EQ(std::count(src.begin(), src.end(), "FIL"), 0);  // no version texts
        const int clsid = DisplayRowOf(d, 1, "DirectShow CLSID");
        ASSERT_GE(clsid, 0);
        EXPECT_EQ(d.List()->item(clsid, 2)->text(), "CLSID_AviSplitter {1B544C20-FD0B-11CE-8C63-00AA0044B51E}");
        EXPECT_EQ(d.List()->item(DisplayRowOf(d, 1, "Function"), 2)->text(), "Splitter");
        EXPECT_EQ(d.List()->item(DisplayRowOf(d, 1, "Driver File"), 2)->text(), "/usr/lib/gstreamer-1.0/libgstavi.so");
        EXPECT_EQ(d.List()->item(DisplayRowOf(d, 1, "Merit"), 2)->text(), "0x00600000");
        EXPECT_EQ(d.List()->item(DisplayRowOf(d, 1, "4CC"), 2)->text(), "Avi");
    });
    Views().ShowFilterDetails(nullptr, 1);
    Look([&](CTableDialog& d) {
        std::vector<std::string> property = Column(d, 1);
        EXPECT_EQ(d.List()->item(DisplayRowOf(d, 1, "File Description"), 0)->text(), "FIL");
        EXPECT_EQ(d.List()->item(DisplayRowOf(d, 1, "Company Name"), 2)->text(), "Someone");
        EXPECT_EQ(DisplayRowOf(d, 1, "Comments"), -1);
        EXPECT_EQ(d.List()->item(DisplayRowOf(d, 1, "Function"), 2)->text(), "Decoder");
        // The blank after the colon is part of the property's text, and the search needs it to
        // match.
        const int problem = DisplayRowOf(d, 1, "Warning: ");
        ASSERT_GE(problem, 0);
        EXPECT_EQ(d.List()->item(problem, 2)->text(), "disabled for a while");
        EXPECT_EQ(Background(d, problem), QColor(255, 128, 128));
        EXPECT_EQ(d.List()->item(DisplayRowOf(d, 1, "DirectShow CLSID"), 2)->text(), kDecoderClsid);
    });
    Views().ShowFilterDetails(nullptr, 2);
    EXPECT_EQ(opened, 2);
}

TEST_F(CodecLists, AFiltersMediaTypesAreItsPinsTypesWithTheirDirection) {
    CodecRecord f = Record(kKindDirectShow, "Converter",
                           {Pin(false, {{kMajorVideo, kYuy2}}), Pin(true, {{kMajorVideo, kGuidNull}})});
    // Both halves of each pair are null here, so nothing tells what the filter takes. The
    // Converter's output lacks just the subtype and still counts as a type, shown as "Video".
    CodecRecord ambiguous = Record(kKindDirectShow, "Anything",
                                   {Pin(false, {{kGuidNull, kGuidNull}}), Pin(true, {{kGuidNull, kGuidNull}})});
    CodecRecord none = Record(kKindDirectShow, "Nothing", {Pin(false, {})});
    inventory = Inventory({f, ambiguous, none});
    Look([&](CTableDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Media Types Found for Converter");
        EXPECT_EQ(d.Spec().widths, (std::vector<int>{250, 150, 300, 300}));
        ASSERT_EQ(d.List()->rowCount(), 2);
        EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"YUY2", "Video"}));
        EXPECT_EQ(Column(d, 1), (std::vector<std::string>{"Input", "Output"}));
        EXPECT_EQ(Background(d, 0), QColor(224, 255, 224));
        EXPECT_EQ(Background(d, 1), QColor(249, 248, 231));
        EXPECT_EQ(Column(d, 2)[0], "MEDIATYPE_Video {73646976-0000-0010-8000-00aa00389b71}");
        // The first group is the FourCC read as a little-endian number: Y, U, Y, 2 are the bytes
        // 59 55 59 32, which gives 32595559.
        EXPECT_EQ(Column(d, 3)[0], "MEDIASUBTYPE_YUY2 {32595559-0000-0010-8000-00aa00389b71}");
        EXPECT_EQ(d.KeyLabel(0)->text(), "Acceptable as Input");
        EXPECT_FALSE(d.KeyLabel(1)->isVisible());
        EXPECT_EQ(d.KeyLabel(2)->text(), "Available as Output");
    });
    Views().ShowMediaTypes(nullptr, 1);
    EXPECT_EQ(opened, 1);
    // With ambiguous types alone no table opens, so the count stays at 1 and a message is shown
    // instead.
    Views().ShowMediaTypes(nullptr, 2);
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "View / Edit MediaTypes");
    EXPECT_EQ(messages.shown[0].text, "No non-ambiguous mediatypes.");
    // A filter whose pin lists no types at all is a different case: its table opens, with no rows.
    Look([&](CTableDialog& d) { EXPECT_EQ(d.List()->rowCount(), 0); });
    Views().ShowMediaTypes(nullptr, 3);
    EXPECT_EQ(opened, 2);
}

TEST_F(CodecLists, TheMachinesTypesStandOnceEachAndTheirFiltersTellExactFromWildcard) {
    CodecRecord exact =
        Record(kKindDirectShow, "YUY2 taker", {Pin(false, {{kMajorVideo, kYuy2}}), Pin(true, {{kMajorVideo, kYuy2}})});
    // Set so that sorting by format puts the exact matches before the wildcard row.
    exact.szFormat = "YUY2";
    CodecRecord wild = Record(kKindDirectShow, "Any video taker", {Pin(false, {{kMajorVideo, kGuidNull}})});
    CodecRecord audio = Record(kKindDirectShow, "Audio taker", {Pin(false, {{kMajorAudio, kGuidNull}})});
    // The exact filter is given twice. Its types must still appear once, while the list of
    // accepting filters has a row for each of the two records.
    inventory = Inventory({exact, wild, audio, exact});
    Look([&](CTableDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Media Types Found in Registry");
        // The second column, which holds the direction in a single filter's list, gets width 0
        // here.
        EXPECT_EQ(d.Spec().widths, (std::vector<int>{250, 0, 400, 400}));
        // The four records hold six pairs between them, and three of those are distinct.
        EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"YUY2", "Video", "Audio"}));
        for (int k = 0; k < 6; ++k) EXPECT_FALSE(d.Swatch(k)->isVisible());
        Select(d, 0);
        // Kept as a named object, because both of its commands are triggered below, each opening a
        // dialog while this one is still in use.
        Menu menu(d);
        ASSERT_TRUE(menu.shown);
        EXPECT_EQ(menu.Texts(),
                  (std::vector<std::string>{
                      "List All Filters &Accepting This Format", "List All Filters &Producing This Format",
                      "Copy &Line to Clipboard as Text\tCtrl+C", "Copy &Table to Clipboard as Text"}));
        Look([&](CTableDialog& f) {
            EXPECT_EQ(f.windowTitle(), "Filters Accepting YUY2 as Input");
            EXPECT_EQ(f.Spec().widths, (std::vector<int>{65, 175, 245, 155, 120, 240}));
            // By format: the exact matches' "YUY2" before the wildcard's "{ * }".
            EXPECT_EQ(Column(f, 2), (std::vector<std::string>{"YUY2 taker", "YUY2 taker", "Any video taker"}));
            const int wildRow = DisplayRowOf(f, 2, "Any video taker");
            EXPECT_EQ(f.List()->item(wildRow, 1)->text(), "{ * }");
            EXPECT_EQ(Background(f, wildRow), QColor(249, 248, 231));
            EXPECT_EQ(Background(f, DisplayRowOf(f, 2, "YUY2 taker")), QColor(192, 255, 255));
            EXPECT_EQ(f.KeyLabel(0)->text(), "Actual Match");
            EXPECT_EQ(f.KeyLabel(2)->text(), "Wildcard Match");
        });
        menu.Find(kCmdListAccepting)->trigger();
        Look([&](CTableDialog& f) {
            EXPECT_EQ(f.windowTitle(), "Filters Generating YUY2 as Output");
            // The wildcard filter has no output pin and so is absent here.
            EXPECT_EQ(f.List()->rowCount(), 2);  // the output pins of the two YUY2 takers
        });
        menu.Find(kCmdListProducing)->trigger();
    });
    Views().ShowAllMediaTypes(nullptr);
    // The type list and the two filter lists opened from its menu.
    EXPECT_EQ(opened, 3);
    // From the render monitor: the type of a line highlighted.
    Look([&](CTableDialog& d) {
        const int row = DisplayRowOf(d, 0, "Audio");
        EXPECT_EQ(Background(d, row), QColor(255, 255, 0));
    });
    Views().ShowAllMediaTypes(nullptr, {kMajorAudio, kGuidNull});
}

TEST_F(CodecLists, TheFilterListsMenuFollowsTheRecordsKindAndExpertMode) {
    CodecRecord dsh = Record(kKindDirectShow, "A filter", {Pin(false, {{kMajorVideo, kXvid}})}, kDecoderClsid);
    CodecRecord vfw = Record(kKindVfw, "A VFW codec", {});
    vfw.szFormat = "XVID";
    inventory = Inventory({dsh, vfw});
    struct Case {
        const char* name;
        bool expert;
        bool reregister, unregister, setMerit;
    };
    // Re-registering needs no Expert Mode, but unregistering and setting the merit do. The VFW
    // record has no registration to renew or remove, so only its merit can be set.
    const Case cases[] = {
        {"A filter", false, true, false, false},
        {"A filter", true, true, true, true},
        {"A VFW codec", true, false, false, true},
    };
    for (const Case& c : cases) {
        // The views from the first pass are reused, so the change has to reach them through the
        // settings they were given.
        settings.ExpertMode = c.expert;
        Look([&](CTableDialog& d) {
            Select(d, DisplayRowOf(d, 2, c.name));
            Menu menu(d);
            ASSERT_TRUE(menu.shown);
            EXPECT_EQ(menu.Texts(), (std::vector<std::string>{
                                        "&Detailed Properties", "&View Mediatypes", "&Re-Register Filter",
                                        "&Un-Register Filter", "&Set Filter Merit...",
                                        "&Copy Line to Clipboard as Text\tCtrl C", "Copy Table to Clipboard as Text"}));
            EXPECT_EQ(menu.Find(kCmdReRegisterFilter)->isEnabled(), c.reregister) << c.name;
            EXPECT_EQ(menu.Find(kCmdUnRegisterFilter)->isEnabled(), c.unregister) << c.name;
            EXPECT_EQ(menu.Find(kCmdSetFilterMerit)->isEnabled(), c.setMerit) << c.name;
            // A command the menu does not offer does nothing.
            prompts.merit = 0x100000;
            d.RunCommand(kCmdSetFilterMerit);
            // Checks only the cases where the command is not offered: running it there must leave
            // no message. Where it is offered, messages are allowed.
            EXPECT_TRUE(c.setMerit || messages.shown.empty()) << c.name;
            // Emptied for the next case, whose check expects to start without messages.
            messages.shown.clear();
        });
        Views().ShowFilterList(nullptr);
    }
    // Detailed properties: from the menu, by double click and by Enter.
    Look([&](CTableDialog& d) {
        Select(d, DisplayRowOf(d, 2, "A filter"));
        Look([](CTableDialog& details) { EXPECT_EQ(details.windowTitle(), "Filter Details for A filter"); });
        // The temporary Menu lives until the end of the statement, so the action still exists
        // while the dialog it opens is being looked at.
        Menu(d).Find(kCmdDetailedProperties)->trigger();
        Look([](CTableDialog& details) { EXPECT_EQ(details.windowTitle(), "Filter Details for A filter"); });
        QTest::keyClick(d.List(), Qt::Key_Return);
        Look([](CTableDialog& types) { EXPECT_EQ(types.windowTitle(), "Media Types Found for A filter"); });
        Menu(d).Find(kCmdViewMediaTypes)->trigger();
    });
    Views().ShowFilterList(nullptr);
    // Three lists from the loop, then one more list, two details and one media-type list.
    EXPECT_EQ(opened, 7);
}

// A filter registered in a registry written by hand, so that its
// management commands have a registration to change.
class ManagedLists : public CodecLists {
protected:
    // Writes one filter to the registry and copies the same data into the inventory's record, so
    // that the list and the registration agree at the start. Pin 0 takes three types and pin 1,
    // flagged as output, offers two.
    void SetUp() override {
        media::RegFilter2 f;
        f.merit = 0x400000;
        f.pins2.push_back({0,
                           0,
                           {{kMajorVideo, kXvid},
                            {kMajorVideo, FourccSubtype(FourccCode("DIVX"))},
                            {kMajorVideo, FourccSubtype(FourccCode("DX50"))}},
                           {},
                           {}});
        f.pins2.push_back({media::kPinFlagOutput,
                           0,
                           {{kMajorVideo, kYuy2}, {kMajorVideo, FourccSubtype(FourccCode("YV12"))}},
                           {},
                           {}});
        // Kept unchanged as the starting point from which tests work out what should be stored.
        filter = f;
        instance = media::InstancesKey(media::kCategoryDirectShowFilters) + "\\" + kDecoderClsid;
        Set(RegRoot::ClassesRoot, instance, media::kFriendlyName, RegValue::Sz("MPEG-4 decoder"));
        Set(RegRoot::ClassesRoot, instance, media::kClsidValue, RegValue::Sz(kDecoderClsid));
        Set(RegRoot::ClassesRoot, instance, media::kFilterDataValue,
            RegValue::Binary(media::CreateFilterData(f).bytes));
        // Made without pins, as CopyFilterData brings those of the registered filter.
        CodecRecord r = Record(kKindDirectShow, "MPEG-4 decoder", {}, kDecoderClsid);
        CopyFilterData(f, r);
        inventory = Inventory({r});
        settings.ExpertMode = 1;
    }
    // Reads the registry afresh at each call, so a test compares what a command really wrote and
    // not what the list shows.
    media::RegFilter2 Stored() {
        RegQueryResult q = registry.QueryValue(RegRoot::ClassesRoot, instance, media::kFilterDataValue);
        // A non-fatal check, as the fatal kind cannot be used in a function that returns a value.
        EXPECT_TRUE(q.ok());
        return media::ParseFilterData(q.value.data).filter;
    }
    media::RegFilter2 filter;
    std::string instance;
};

TEST_F(ManagedLists, RemovingATypeAfterAResortRemovesTheSelectedRowsTypeAndTheListShowsWhatIsLeft) {
    Look([&](CTableDialog& d) {
        // The first click sorts by this column and the second turns the order round.
        d.HeaderClicked(3);  // by minor type
        d.HeaderClicked(3);  // descending
        // FourCC types are named by their code: " DIVX    ".
        const int row = DisplayRowOf(d, 0, " DIVX    ");
        // Displayed at row 4, this type is second in the filter's own order. Removal by display
        // position would hit the fifth type, YV12, instead.
        ASSERT_EQ(row, 4);
        Select(d, row);
        Menu menu(d);
        QAction* remove = menu.Find(kCmdRemoveMediaType);
        ASSERT_TRUE(remove && remove->isEnabled());
        EXPECT_FALSE(menu.Find(kCmdNewMediaType)->isEnabled());
        // Answers the coming question with OK; the false further down stands for Cancel.
        messages.answers = {true};
        remove->trigger();
        ASSERT_EQ(Questions(messages).size(), 1u);
        EXPECT_EQ(
            Questions(messages)[0],
            "Remove Mediatype|This will remove media subtype\r\n4cc: DIVX    \r\nfrom the \"acceptability types\" list "
            "for codec MPEG-4 decoder.\r\n\r\nThis will make it much more unlikely for the codec to be "
            "selected\r\nwhen attempting to render this mediatype in the future.");
        EXPECT_EQ(messages.shown.back().caption, "Remove Media Subtype");
        EXPECT_EQ(messages.shown.back().text, "Media subtype removed");
        media::RegFilter2 want = filter;
        // Position 1 of the input pin is DIVX. Comparing all pins afterwards also proves that the
        // other four types are untouched.
        want.pins2[0].mediaTypes.erase(want.pins2[0].mediaTypes.begin() + 1);
        EXPECT_EQ(Stored().pins2, want.pins2);
        // The list shows what is registered now, in the same order.
        EXPECT_EQ(d.List()->rowCount(), 4);
        EXPECT_EQ(Column(d, 0), (std::vector<std::string>{"YV12", "YUY2", " XVID    ", " DX50    "}));
        EXPECT_EQ(d.SortColumn(), 3);
        EXPECT_TRUE(d.SortDescending());
        // Cancel removes nothing.
        messages.answers = {false};
        Select(d, DisplayRowOf(d, 0, "YV12"));
        Menu(d).Find(kCmdRemoveMediaType)->trigger();
        EXPECT_EQ(Stored().pins2, want.pins2);
    });
    Views().ShowMediaTypes(nullptr, 1);
    // Without Expert Mode the command is not offered.
    settings.ExpertMode = 0;
    Look([&](CTableDialog& d) {
        Select(d, 0);
        EXPECT_FALSE(Menu(d).Find(kCmdRemoveMediaType)->isEnabled());
    });
    Views().ShowMediaTypes(nullptr, 1);
}

TEST_F(ManagedLists, SetMeritThroughItsDialogWritesTheMeritAndTheListShowsIt) {
    // The program's own dialog, answered as a user would.
    int dialogs = 0;
    Look([&](CTableDialog& d) {
        Select(d, 0);
        // RunCommand below blocks in the modal dialog, so the answer is scheduled beforehand and
        // runs from the dialog's own event loop. Scheduled afterwards, it would never be reached.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CSetMeritDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ++dialogs;
            // The merit offered is the registered 0x400000, not the 0x600000 that Record starts
            // with.
            EXPECT_EQ(dialog->PreviousField()->text(), "0x400000");
            // Typing adds to the text already in the field, so it is emptied first.
            dialog->NewField()->clear();
            QTest::keyClicks(dialog->NewField(), "0x600000");
            dialog->Ok();
        });
        d.RunCommand(kCmdSetFilterMerit);
        // The open list has to show the new merit without being opened again.
        EXPECT_EQ(d.List()->item(0, 4)->text(), "0x00600000");
        EXPECT_EQ(Stored().merit, 0x600000u);
        // The merit is stored in the same value as the pins, so writing it must carry them over
        // unchanged.
        EXPECT_EQ(Stored().pins2, filter.pins2);
        EXPECT_EQ(messages.shown.back().text, "Successfully changed merit from 0x00400000 to 0x00600000\r\n");
    });
    // Without scripted prompts the program's own dialog opens. This has to be the first call to
    // Views in the test, since the choice is fixed when the views are built.
    Views(false).ShowFilterList(nullptr);
    // Catches the case where the scheduled answer found no merit dialog, or never ran.
    EXPECT_EQ(dialogs, 1);
    // Opened again on the same inventory: the new merit.
    Look([&](CTableDialog& d) { EXPECT_EQ(d.List()->item(0, 4)->text(), "0x00600000"); });
    Views().ShowFilterList(nullptr);
}

}  // namespace
}  // namespace zimra::test
