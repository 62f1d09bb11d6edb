// The "Set Merit" dialog on real widgets: the fields and the trackbar that
// follow each other, the marker, the keys it takes, and what OK takes.
#include "app/desktop/set_merit_dialog/set_merit_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "app/desktop/app/desktop_app.h"
#include "app/desktop/set_merit_dialog/set_merit_model.h"
#include "support/temp_dir.h"

namespace zimra::test {
namespace {

std::string NewText(const CSetMeritDialog& d) { return d.NewField()->text().toStdString(); }

// Replaces the text by real key presses, so the dialog sees each partial text on the way, such as
// "0x" and "0x8", and its key filter and beeps take part. A test that counts beeps therefore
// counts those of the typing too.
void Type(CSetMeritDialog& d, const char* text) {
    d.NewField()->clear();
    QTest::keyClicks(d.NewField(), QString::fromLatin1(text));
}

// Heights are compared in the coordinates of one common ancestor, since the widgets may have
// different parents; a smaller value is higher up.
int CenterY(QWidget* w, QWidget* in) { return w->mapTo(in, QPoint(0, w->height() / 2)).y(); }

// The text must match exactly, and the result is null when no label has it, so callers check it
// before use.
QLabel* ScaleLabel(CSetMeritDialog& d, const QString& text) {
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->text() == text) return l;
    return nullptr;
}

// One thumb position is worth 0x80000: 0x600000 / 0x80000 = 12 and 0x1000000 / 0x80000 = 32, the
// top. The top itself is not clamped; 0x1080000 would be position 33, so it is held at 32 and
// flagged.
TEST(SetMeritModel, ThumbPositionsAndTheirTexts) {
    EXPECT_EQ(ThumbForMerit(0x600000).position, 12);
    EXPECT_FALSE(ThumbForMerit(0x600000).clamped);
    EXPECT_EQ(ThumbForMerit(0x1000000).position, 32);
    EXPECT_FALSE(ThumbForMerit(0x1000000).clamped);
    EXPECT_EQ(ThumbForMerit(0x1080000).position, 32);
    EXPECT_TRUE(ThumbForMerit(0x1080000).clamped);
    EXPECT_TRUE(ThumbForMerit(0xFFFFFFFF).clamped);
    // Texts are padded to six digits and grow when needed: 31 * 0x80000 is 0xf80000, and position
    // 32 takes a seventh digit.
    EXPECT_EQ(TextForThumb(0), "0x000000");
    EXPECT_EQ(TextForThumb(31), "0xf80000");
    EXPECT_EQ(TextForThumb(32), "0x1000000");
    EXPECT_EQ(MeritFieldText(0xff800001), "0xff800001");
    // The height is the share of the scale, 0x800000 / 0x1000000; a merit above the top has no
    // height at all.
    EXPECT_EQ(MarkerHeight(0x800000), 0.5);
    EXPECT_FALSE(MarkerHeight(0x1000001));
}

TEST(SetMeritDialog, OpensOnTheMeritWithTheThumbAndTheMarkerAtItsHeight) {
    CSetMeritDialog d(0x400000, nullptr);
    d.show();
    // The layout has to be done before the heights of marker and labels are compared below.
    QApplication::processEvents();
    EXPECT_EQ(d.windowTitle(), "Set Merit");
    EXPECT_EQ(NewText(d), "0x400000");
    EXPECT_EQ(d.PreviousField()->text(), "0x400000");
    EXPECT_TRUE(d.PreviousField()->isReadOnly());
    EXPECT_EQ(d.Trackbar()->value(), 8);
    EXPECT_EQ(d.Trackbar()->minimum(), 0);
    EXPECT_EQ(d.Trackbar()->maximum(), 32);
    EXPECT_EQ(d.Trackbar()->pageStep(), 8);
    EXPECT_TRUE(d.Marker()->isVisible());
    EXPECT_FALSE(d.TopMarker()->isVisible());
    QLabel* unlikely = ScaleLabel(d, "0x400000  MERIT_UNLIKELY");
    QLabel* top = ScaleLabel(d, "0x1000000");
    QLabel* bottom = ScaleLabel(d, "0x000000  MERIT_SUCKS");
    ASSERT_TRUE(unlikely && top && bottom);
    EXPECT_NEAR(CenterY(d.Marker(), &d), CenterY(unlikely, &d), 2);
    EXPECT_LT(CenterY(top, &d), CenterY(unlikely, &d));
    EXPECT_LT(CenterY(unlikely, &d), CenterY(bottom, &d));
    EXPECT_EQ(d.Beeps(), 0);
}

// The thumb can only stand at 32 here, which means 0x1000000. Placing it must not write that text
// back into the field, or OK would silently lower the merit.
TEST(SetMeritDialog, AMeritAboveTheScaleIsShownAsItIsAndOkKeepsIt) {
    CSetMeritDialog d(0xff800001, nullptr);
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(NewText(d), "0xff800001");  // not lowered to the scale's top
    EXPECT_EQ(d.Trackbar()->value(), 32);
    EXPECT_FALSE(d.Marker()->isVisible());
    EXPECT_TRUE(d.TopMarker()->isVisible());
    d.Ok();
    EXPECT_EQ(d.Result(), 0xff800001u);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(SetMeritDialog, ATypedMeritBeyondTheScaleClampsTheThumbWithABeepAndStaysAsTyped) {
    CSetMeritDialog d(0x600000, nullptr);
    d.show();
    // Only the last digit leaves the scale: 0x200000 is still position 4, while 0x2000000 would be
    // position 64.
    Type(d, "0x2000000");
    EXPECT_EQ(d.Trackbar()->value(), 32);
    EXPECT_GE(d.Beeps(), 1);
    EXPECT_EQ(NewText(d), "0x2000000");
    d.Ok();
    EXPECT_EQ(d.Result(), 0x2000000u);
}

TEST(SetMeritDialog, TypedDigitsMoveTheThumbAndOtherKeysBeep) {
    CSetMeritDialog d(0x600000, nullptr);
    d.show();
    Type(d, "0x800000");
    EXPECT_EQ(d.Trackbar()->value(), 16);
    EXPECT_EQ(d.Beeps(), 0);
    // Each of the three refused keys beeps once and leaves the text alone.
    QTest::keyClicks(d.NewField(), "g- ");
    EXPECT_EQ(NewText(d), "0x800000");
    EXPECT_EQ(d.Beeps(), 3);
    // Losing one digit divides the merit by 16, from position 16 to position 1.
    QTest::keyClick(d.NewField(), Qt::Key_Backspace);
    EXPECT_EQ(NewText(d), "0x80000");
    EXPECT_EQ(d.Trackbar()->value(), 1);
}

TEST(SetMeritDialog, OkRefusesATextThatIsNoMerit) {
    for (const char* text : {"", "0x", "60x0000", "123456789", "x"}) {
        CSetMeritDialog d(0x600000, nullptr);
        d.show();
        Type(d, text);
        // Typing may have beeped already, so the count is taken here and OK has to add exactly
        // one.
        const int beeps = d.Beeps();
        d.Ok();
        EXPECT_FALSE(d.Result()) << text;
        EXPECT_EQ(d.Beeps(), beeps + 1) << text;
        EXPECT_TRUE(d.isVisible()) << text;
        // Enter presses OK: refused the same way.
        QTest::keyClick(d.NewField(), Qt::Key_Return);
        EXPECT_FALSE(d.Result()) << text;
        EXPECT_TRUE(d.isVisible()) << text;
    }
    CSetMeritDialog d(0x600000, nullptr);
    d.show();
    // Leading zeros are accepted, and Enter closes the dialog once the text is a merit.
    Type(d, "0x00700000");
    QTest::keyClick(d.NewField(), Qt::Key_Return);
    EXPECT_EQ(d.Result(), 0x700000u);
    EXPECT_FALSE(d.isVisible());
}

TEST(SetMeritDialog, EveryThumbPositionWritesItsMerit) {
    CSetMeritDialog d(0x400000, nullptr);
    d.show();
    struct Step {
        QAbstractSlider::SliderAction action;
        int position;
        const char* text;
    };
    // The steps run in order, each from where the last one left the thumb: 8 + 8 = 16, the top 32,
    // 32 - 1 = 31, 31 - 8 = 23, then 0. The text is the position times 0x80000, so 23 gives
    // 0xb80000.
    const Step steps[] = {
        {QAbstractSlider::SliderPageStepAdd, 16, "0x800000"},   {QAbstractSlider::SliderToMaximum, 32, "0x1000000"},
        {QAbstractSlider::SliderSingleStepSub, 31, "0xf80000"}, {QAbstractSlider::SliderPageStepSub, 23, "0xb80000"},
        {QAbstractSlider::SliderToMinimum, 0, "0x000000"},
    };
    for (const Step& s : steps) {
        d.Trackbar()->triggerAction(s.action);
        EXPECT_EQ(d.Trackbar()->value(), s.position);
        EXPECT_EQ(NewText(d), s.text);
    }
    d.Trackbar()->triggerAction(QAbstractSlider::SliderToMaximum);
    d.Ok();
    EXPECT_EQ(d.Result(), 0x1000000u);
    EXPECT_EQ(d.PreviousField()->text(), "0x400000");
}

TEST(SetMeritDialog, CancelTakesNothing) {
    CSetMeritDialog d(0x400000, nullptr);
    d.show();
    Type(d, "0x600000");
    // The field holds a valid merit at this point, yet the result stays empty because only OK sets
    // it.
    d.reject();
    EXPECT_FALSE(d.Result());
}

}  // namespace
}  // namespace zimra::test
