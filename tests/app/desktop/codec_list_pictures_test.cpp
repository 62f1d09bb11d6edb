// The codec and filter lists of this machine's real inventory (its GStreamer
// registered into a fresh configuration), drawn offscreen: what a user sees
// in each list, and a picture of each (in the build's codec-list-pictures
// folder) to look at.
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/desktop/app/desktop_app.h"
#include "app/desktop/codec_lists/codec_list_views.h"
#include "app/desktop/set_merit_dialog/set_merit_dialog.h"
#include "app/desktop/table_dialog/table_dialog.h"
#include "desktop_fixture.h"
#include "inventory/inventory_loader.h"
#include "platform/media/media_guids.h"
#include "platform/media/registrar.h"
#include "platform/registry.h"

namespace zimra::test {
namespace {

// Opens the list dialogs over one inventory shared by the whole suite, checks a few cells in each
// and saves a screenshot. A test queues callbacks with Look and then calls a Show method of the
// views; the run hook set in SetUp takes the front callback and hands it the dialog in place of a
// modal loop. So Look has to come before the Show call it serves, and a callback may queue another
// for a dialog that it opens itself. The merit dialog is drawn directly, without the views.
std::filesystem::path PictureFolder() {
    std::filesystem::path folder = std::filesystem::path(ZIMRA_PICTURE_DIR);
    std::filesystem::create_directories(folder);
    return folder;
}

// Compares the whole cell text, padding included, and gives the first match in display order. The
// result is -1 when nothing matches, so a caller has to check it before passing it to item().
int RowNamed(const CTableDialog& d, int column, const std::string& text) {
    for (int r = 0; r < d.List()->rowCount(); ++r)
        if (d.List()->item(r, column)->text().toStdString() == text) return r;
    return -1;
}

// Draws a dialog as the user would see it opened at that size.
void Picture(QWidget& w, const std::string& name, QSize size) {
    w.resize(size);
    w.show();
    // A failed assertion here leaves this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(700);  // the columns refit half a second after a resize
    const std::string path = (PictureFolder() / name).string();
    ASSERT_TRUE(WriteScreenshot(w, path));
    // The saved file is read back, so the size check covers what was written. A file that cannot
    // be read gives a null image of 0 by 0 and fails the check too.
    QImage shot(QString::fromStdString(path));
    EXPECT_EQ(shot.size(), size);
}

// The machine's inventory, loaded once for the pictures.
class MachineLists : public DesktopTest {
protected:
    // Only config_ and inventory_ outlive this function; the settings, messages and loader are
    // locals. If the codec data file or the inventory does not load, inventory_ stays null and
    // SetUp fails each test.
    static void SetUpTestSuite() {
        config_ = new TempDir;
        MemoryProfileStore store;
        CAppSettings settings;
        settings.LoadSettings(store, ProgramDirectory());
        RecordingMessages messages;
        InventorySources sources;
        sources.registryFolder = config_->path() / "zimra";
        sources.programFile = ProgramDirectory() + "zimra";
        auto codecs = std::make_shared<CCodecDataFile>();
        if (!codecs->LoadCodecDataFile(messages, ProgramDirectory())) return;
        sources.codecs = codecs;
        sources.registration = media::RegisterMediaFilters;
        InventoryLoader loader(sources, settings, messages);
        // The copied shared_ptr keeps the inventory alive after the loader is destroyed at the end
        // of this function.
        if (loader.WaitForInventory(1)) inventory_ = new std::shared_ptr<const CCodecInventory>(loader.Inventory());
    }
    static void TearDownTestSuite() {
        delete inventory_;
        inventory_ = nullptr;
        delete config_;
        config_ = nullptr;
    }
    void SetUp() override {
        // The first half catches a load that failed, the second a loader that gave an empty
        // pointer. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(inventory_ && *inventory_) << "the inventory did not load";
        CodecListServices s{[] { return *inventory_; }, ShippedCodecs(), settings, registry, messages, nullptr, {}, {}};
        views = std::make_unique<CodecListViews>(std::move(s));
        views->run = [this](CTableDialog& d) {
            if (looks.empty()) return;
            // Taken out of the queue before the call, because the callback may add to looks or
            // open a dialog that enters this hook again.
            auto look = std::move(looks.front());
            looks.erase(looks.begin());
            look(d);
        };
    }
    // The first DirectShow filter of the name.
    int RecordNamed(const std::string& name) {
        // Record 0 is the empty record, so the search starts at 1 and a result of 0 can mean that
        // there is no such filter.
        for (int i = 1; i < (*inventory_)->Count(); ++i) {
            const CodecRecord& r = (*inventory_)->records[static_cast<size_t>(i)];
            if (r.szName == name && r.nKind == kKindDirectShow) return i;
        }
        return 0;
    }
    void Look(std::function<void(CTableDialog&)> f) { looks.push_back(std::move(f)); }

    static TempDir* config_;
    static std::shared_ptr<const CCodecInventory>* inventory_;
    Registry registry{dir.path() / "zimra", messages};
    std::unique_ptr<CodecListViews> views;
    std::vector<std::function<void(CTableDialog&)>> looks;
};
TempDir* MachineLists::config_ = nullptr;
std::shared_ptr<const CCodecInventory>* MachineLists::inventory_ = nullptr;

TEST_F(MachineLists, TheListOfAllCodecsAndFilters) {
    const int avi = RecordNamed("Avi demuxer");
    ASSERT_GT(avi, 0);
    // Set by the callback, so that a list that never opened fails the test instead of passing
    // unchecked.
    bool looked = false;
    Look([&](CTableDialog& d) {
        looked = true;
        EXPECT_EQ(d.List()->rowCount(), (*inventory_)->Count() - 1);
        const int row = RowNamed(d, 2, "Avi demuxer");
        ASSERT_GE(row, 0);
        EXPECT_EQ(d.List()->item(row, 0)->background().color(), QColor(255, 255, 0));  // the record asked for
        EXPECT_EQ(d.List()->item(row, 0)->text(), "DSH");
        Picture(d, "codec-list.png", {1100, 640});
        // Checked after the picture's resize: the row asked for still has to be scrolled into
        // view.
        QRect shown = d.List()->visualItemRect(d.List()->item(row, 0));
        EXPECT_TRUE(d.List()->viewport()->rect().contains(shown.center()));
    });
    views->ShowFilterList(nullptr, avi);
    EXPECT_TRUE(looked);
}

TEST_F(MachineLists, TheDetailsAndTheMediaTypesOfADecoder) {
    const int decoder = RecordNamed("libav MPEG-4 part 2 decoder");
    // Which decoders exist depends on the plugins of this machine, so a missing one skips the
    // test.
    if (decoder == 0) GTEST_SKIP() << "no libav MPEG-4 decoder";
    int looked = 0;
    Look([&](CTableDialog& d) {
        ++looked;
        EXPECT_EQ(d.windowTitle(), "Filter Details for libav MPEG-4 part 2 decoder");
        const int function = RowNamed(d, 1, "Function");
        ASSERT_GE(function, 0);
        EXPECT_EQ(d.List()->item(function, 2)->text(), "Decoder");
        EXPECT_GE(RowNamed(d, 1, "File Description"), 0);  // the plugin's texts
        Picture(d, "filter-details.png", {900, 520});
    });
    views->ShowFilterDetails(nullptr, decoder);
    Look([&](CTableDialog& d) {
        ++looked;
        EXPECT_GE(RowNamed(d, 0, " XVID    "), 0);
        EXPECT_GE(RowNamed(d, 1, "Output"), 0);
        Picture(d, "filter-media-types.png", {1000, 560});
        // The filters that take XVID, as the list's menu opens them.
        d.List()->selectRow(RowNamed(d, 0, " XVID    "));
        // Queued from inside a look, for the dialog that the menu command below opens while this
        // one is still in use.
        Look([&](CTableDialog& f) {
            ++looked;
            // The type's name has one blank before XVID and four after it; the title adds one on
            // each side, which makes two and five.
            EXPECT_EQ(f.windowTitle(), "Filters Accepting  XVID     as Input");
            EXPECT_GE(RowNamed(f, 2, "libav MPEG-4 part 2 decoder"), 0);
            Picture(f, "filters-accepting-xvid.png", {1100, 420});
        });
        QMenu menu;
        ASSERT_TRUE(d.Spec().menuBuilder(d.SelectedRows().front(), menu));
        for (QAction* a : menu.actions())
            if (a->data().toInt() == kCmdListAccepting) a->trigger();
    });
    views->ShowMediaTypes(nullptr, decoder);
    // One each for the details, the media types and the nested filter list. A command missing from
    // the menu would leave the count at 2.
    EXPECT_EQ(looked, 3);
}

TEST_F(MachineLists, TheMediaTypesOfTheMachine) {
    bool looked = false;
    Look([&](CTableDialog& d) {
        looked = true;
        EXPECT_GT(d.List()->rowCount(), 100);
        const int pcm = RowNamed(d, 0, "PCM");
        ASSERT_GE(pcm, 0);
        EXPECT_EQ(d.List()->item(pcm, 0)->background().color(), QColor(255, 255, 0));
        Picture(d, "machine-media-types.png", {1000, 600});
    });
    views->ShowAllMediaTypes(nullptr, {media::kMajorAudio, media::kSubtypePcm});
    EXPECT_TRUE(looked);
}

TEST_F(MachineLists, TheSetMeritDialog) {
    CSetMeritDialog d(0x600000, nullptr);
    // expandedTo takes the larger of each dimension: a hint of 400 by 450 would be drawn at 520 by
    // 450.
    Picture(d, "set-merit.png", d.sizeHint().expandedTo({520, 420}));
    CSetMeritDialog above(0xff800001, nullptr);
    Picture(above, "set-merit-above-the-scale.png", above.sizeHint().expandedTo({520, 420}));
}

}  // namespace
}  // namespace zimra::test
