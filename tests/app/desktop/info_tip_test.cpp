// Information tips: their layout, copying, placement, the owner's rules, and
// the links they and the main window hold.
#include "app/desktop/info_tip/info_tip.h"

#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "app/desktop/info_tip/help_texts.h"
#include "app/desktop/info_tip/link_address.h"
#include "desktop_fixture.h"
#include "url_recorder.h"

namespace zimra::test {
namespace {

// Six pixels a character: layouts that can be worked out by hand.
int SixEach(std::string_view s) { return static_cast<int>(s.size()) * 6; }

TEST(InfoTipLayout, TildeBreaksTheLine) {
    TipLayout l = LayoutTip("Line one~Line two", kTipDefaultWidth, SixEach);
    ASSERT_EQ(l.pieces.size(), 2u);
    EXPECT_EQ(l.pieces[0].text, "Line one");
    EXPECT_EQ(l.pieces[0].x, 12);
    EXPECT_EQ(l.pieces[0].y, 8);
    // Eight characters of 6 pixels make 48, and a plain piece gets a pad of 8, so 56.
    EXPECT_EQ(l.pieces[0].width, 8 * 6 + 8);
    EXPECT_EQ(l.pieces[1].text, "Line two");
    // Lines are 16 pixels apart: the first sits at 8, the second at 8 + 16 = 24.
    EXPECT_EQ(l.pieces[1].y, 24);
    // The window takes the full line width plus 24, 449 pixels, although both pieces here are just
    // 56 wide.
    EXPECT_EQ(l.windowWidth, 425 + 24);
    EXPECT_EQ(l.windowHeight, 24 + 24);
}

TEST(InfoTipLayout, LongTextWrapsAtTheLastBlankThatFits) {
    // 30 words of five letters and a blank: 36 pixels each.
    std::string text;
    // 180 characters make 1080 pixels, so one line of 425 cannot hold them.
    for (int i = 0; i < 30; ++i) text += "abcde ";
    TipLayout l = LayoutTip(text, kTipDefaultWidth, SixEach);
    ASSERT_GE(l.pieces.size(), 2u);
    // 11 words (396 pixels plus the pad of 8) fit in 425, a twelfth does not.
    EXPECT_EQ(l.pieces[0].text.size(), 11u * 6);
    // The blank at the break stays with the upper line and counts among its 66 characters.
    EXPECT_EQ(l.pieces[0].text.back(), ' ');
    // A piece's width includes its pad, so the pad too has to end by 12 + 425 = 437.
    for (const TipPiece& p : l.pieces) EXPECT_LE(p.x + p.width, 12 + 425) << p.text;
    EXPECT_EQ(l.pieces[1].y, 24);
    EXPECT_EQ(l.pieces[1].x, 12);
}

TEST(InfoTipLayout, LinksTakeTheirAddressesInOrderAndLoseTheirBraces) {
    TipLayout l = LayoutTip("See {this page} or {that one}.", kTipDefaultWidth, SixEach);
    // The text splits at the braces: "See ", "this page", " or ", "that one" and ".".
    ASSERT_EQ(l.pieces.size(), 5u);
    EXPECT_EQ(l.pieces[1].text, "this page");
    // Link numbers count from 0 in reading order, the same numbers LinkAddress() takes on an open
    // tip; a plain piece has a negative one.
    EXPECT_EQ(l.pieces[1].link, 0);
    // A link is padded by 12 where plain text gets 8: 54 + 12 = 66.
    EXPECT_EQ(l.pieces[1].width, 9 * 6 + 12);
    EXPECT_EQ(l.pieces[3].link, 1);
    EXPECT_EQ(l.pieces[4].text, ".");
    for (const TipPiece& p : l.pieces) EXPECT_EQ(p.text.find_first_of("{}"), std::string::npos);
}

TEST(InfoTipLayout, AWordWiderThanALineEndsAndPiecesAreCapped) {
    std::string huge(200, 'w');
    // The long word makes 1200 pixels and has no blank to break at. It starts a line of its own at
    // the left margin, and the text after it becomes a new piece without its leading blank.
    TipLayout l = LayoutTip("short " + huge + " tail", kTipDefaultWidth, SixEach);
    ASSERT_EQ(l.pieces.size(), 3u);
    EXPECT_EQ(l.pieces[1].x, 12);
    EXPECT_EQ(l.pieces[2].text, "tail");

    std::string many;
    for (int i = 0; i < 100; ++i) many += "x~";
    // A hundred short lines are asked for; the layout stops at the limit instead of growing with
    // the text.
    EXPECT_EQ(LayoutTip(many, kTipDefaultWidth, SixEach).pieces.size(), static_cast<size_t>(kTipMaxPieces));
    std::string links;
    for (int i = 0; i < 30; ++i) links += "{l}~";
    int linked = 0;
    // Counts the pieces that still carry a link number. With 30 links given, exactly kTipMaxLinks
    // of them may keep one.
    for (const TipPiece& p : LayoutTip(links, kTipDefaultWidth, SixEach).pieces) linked += p.link >= 0;
    EXPECT_EQ(linked, kTipMaxLinks);
}

TEST(InfoTipLayout, CopyTextHasCrLfLineBreaks) { EXPECT_EQ(TipCopyText("Line one~Line two"), "Line one\r\nLine two"); }

// A tip that would cross the right or bottom edge is put on the other side of the point, by its
// own width or height. In the last case 300 + 449 passes the right edge, but 300 - 449 = -149
// would leave the owner on the left, so x stays 300.
TEST(InfoTipLayout, NearTheOwnersEdgesTheTipOpensTowardsTheInside) {
    TipRect owner{0, 0, 1000, 800};
    EXPECT_EQ(PlaceTip({100, 100}, 449, 100, owner).x, 100);
    // 990 + 449 = 1439 is past 1000, so the tip ends at the point and starts at 541.
    EXPECT_EQ(PlaceTip({990, 100}, 449, 100, owner).x, 990 - 449);
    // 780 + 100 = 880 is past 800, so the tip opens upwards from the point.
    EXPECT_EQ(PlaceTip({100, 780}, 449, 100, owner).y, 680);
    // Moved only when it then stays within the owner.
    EXPECT_EQ(PlaceTip({300, 100}, 449, 100, {100, 0, 600, 800}).x, 300);
}

TEST(LinkAddress, KindsAndRecordNumbers) {
    EXPECT_EQ(ClassifyLink("zimra://local.aspect"), LinkKind::LocalTip);
    // Scheme and host are compared without regard to case.
    EXPECT_EQ(ClassifyLink("ZIMRA://LOCAL.aspect"), LinkKind::LocalTip);
    EXPECT_EQ(ClassifyLink("http://example.org/"), LinkKind::Web);
    // A record number in place of "local" makes the address one for the application itself.
    EXPECT_EQ(ClassifyLink("zimra://12.a.b"), LinkKind::Application);
    EXPECT_TRUE(AddressHasTopic("zimra://local.modes", "modes"));
    EXPECT_FALSE(AddressHasTopic("zimra://local.modes", "batch"));

    // The second argument is an exclusive upper limit: with 120, records 1 to 119 are accepted,
    // while 0 and 120 are refused below.
    EXPECT_EQ(ApplicationRecord("zimra://12.a.b", 120, true), 12);
    EXPECT_EQ(ApplicationRecord("Zimra://1.x.y", 2, true), 1);
    // Out of the inventory, malformed, or while no inventory is ready.
    for (const char* bad : {"zimra://99999.a.b", "zimra://-3.a.b", "zimra://0.a.b", "zimra://12.a", "zimra://1x.a.b",
                            "other://12.a.b", "zimra://120.a.b"})
        EXPECT_FALSE(ApplicationRecord(bad, 120, true).has_value()) << bad;
    // The same address that gave 12 above gives nothing when the last argument says the inventory
    // is not ready.
    EXPECT_FALSE(ApplicationRecord("zimra://12.a.b", 120, false).has_value());
    // 23 digits do not fit a 64-bit integer; the number has to be refused, not wrapped into a
    // valid record.
    EXPECT_FALSE(ApplicationRecord("zimra://99999999999999999999999.a.b", 120, true).has_value());
}

TEST_F(DesktopTest, TipCopiesItsTextAndPinningKeepsItOpen) {
    CMainWindow& w = Window();
    w.show();
    CInfoTip* tip = w.Tips().ShowTip({"Line one~Line two", kTipDefaultWidth, {}}, w.mapToGlobal(QPoint(20, 20)));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->width(), 425 + 24);
    tip->CopyText();
    EXPECT_EQ(QApplication::clipboard()->text(), "Line one\r\nLine two");

    // A click in the window closes an unpinned tip...
    QTest::mouseClick(W().boxes[0], Qt::LeftButton);
    // Closing may need the event loop, so the test waits for the owner to let go of the tip.
    ZIMRA_WAIT_FOR(w.Tips().Tip() == nullptr, 5000);

    // ...but not a pinned one; a click on the tip itself neither.
    QPointer<CInfoTip> pinned = w.Tips().ShowTip({"Pinned", kTipDefaultWidth, {}}, w.mapToGlobal(QPoint(20, 20)));
    // Pinning has to come before the clicks, since an unpinned tip closes on them.
    pinned->SetPinned(true);
    QTest::mouseClick(W().boxes[0], Qt::LeftButton);
    QTest::mouseClick(pinned.data(), Qt::LeftButton);
    EXPECT_EQ(w.Tips().Tip(), pinned.data());
    EXPECT_TRUE(pinned->isVisible());

    // Unpinned, a click on it asks to close it.
    pinned->SetPinned(false);
    QTest::mouseClick(pinned.data(), Qt::LeftButton);
    // QPointer turns null when the widget is destroyed, so this waits for deletion, not just for
    // hiding.
    ZIMRA_WAIT_FOR(pinned.isNull(), 5000);
}

TEST_F(DesktopTest, TheWindowsEndClosesItsTipPinnedOrNot) {
    // A window of its own, not the fixture's, so that the test can destroy it while the tip is
    // open.
    auto w = std::make_unique<CMainWindow>(settings, ShippedCodecs(), messages);
    w->show();
    QPointer<CInfoTip> tip = w->Tips().ShowTip({"Pinned", kTipDefaultWidth, {}}, QPoint(10, 10));
    tip->SetPinned(true);
    w.reset();
    ZIMRA_WAIT_FOR(tip.isNull(), 5000);
}

TEST_F(DesktopTest, OpeningATipClosesTheOneBefore) {
    CMainWindow& w = Window();
    w.show();
    QPointer<CInfoTip> first = w.Tips().ShowTip({"first", kTipDefaultWidth, {}}, QPoint(10, 10));
    // Pinned, to show that a pin holds against clicks but not against a newer tip.
    first->SetPinned(true);
    CInfoTip* second = w.Tips().ShowTip({"second", kTipDefaultWidth, {}}, QPoint(10, 10));
    ZIMRA_WAIT_FOR(first.isNull(), 5000);
    EXPECT_EQ(w.Tips().Tip(), second);
}

TEST_F(DesktopTest, AspectHeadingOpensItsTipWhoseLinkOpensThePage) {
    CMainWindow& w = Window();
    w.show();
    // Emitting the label's signal takes the path of a real click on the heading without having to
    // find the link's position in the text.
    Q_EMIT W().aspectLink->linkActivated(QStringLiteral("zimra://local.aspect"));
    CInfoTip* tip = w.Tips().Tip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->width(), 475 + 24);
    EXPECT_EQ(tip->LinkAddress(0), AspectHelpLink());
    QLabel* link = nullptr;
    for (QLabel* l : tip->findChildren<QLabel*>()) {
        EXPECT_FALSE(l->text().contains('{') || l->text().contains('}')) << l->text().toStdString();
        // Links are recognised by their underlined font; no other label in the tip should have
        // one.
        if (l->font().underline()) link = l;
    }
    ASSERT_NE(link, nullptr);

    // The recorder has to exist before the click, or the opened address would not be caught.
    UrlRecorder web(QStringLiteral("http"));
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(web.opened.size(), 1);
    EXPECT_EQ(web.opened[0].toString().toStdString(), AspectHelpLink());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DesktopTest, AWebLinkThatCannotBeOpenedSaysSo) {
    // No handler and no desktop on the offscreen platform: the open fails.
    CMainWindow& w = Window();
    w.show();
    // A web address through the same signal skips the tip and goes straight to opening the page.
    Q_EMIT W().aspectLink->linkActivated(QStringLiteral("http://example.invalid/"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Can't open link");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
}

}  // namespace
}  // namespace zimra::test
