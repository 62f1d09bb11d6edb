// Pictures of the settings and export setup dialogs as a user first sees
// them: drawn whole, every control inside the dialog and wide enough for
// its text. ZIMRA_DIALOG_PICTURES names a folder to keep the pictures in.
#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/desktop/export_dialog/export_dialog.h"
#include "app/desktop/export_dialog/export_dialog_model.h"
#include "app/desktop/settings_dialog/settings_dialog.h"
#include "options_fixture.h"

namespace zimra::test {
namespace {

namespace fs = std::filesystem;

class DialogPictures : public OptionsTest {
protected:
    // Draws the dialog at the size it opens with and checks what a user
    // would see first: no control cut off by the dialog's edge or its own.
    void Picture(QDialog& dialog, const std::string& name) {
        dialog.show();
        QApplication::processEvents();
        const QRect inside = dialog.rect();
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            if (!w->isVisible() || w->inherits("QTipLabel")) continue;
            QRect r(w->mapTo(&dialog, QPoint(0, 0)), w->size());
            EXPECT_TRUE(inside.contains(r))
                << name << ": " << w->metaObject()->className() << " " << ControlText(w) << " sticks out";
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) {
                EXPECT_GE(w->width(), NeededWidth(w)) << name << ": " << ControlText(w) << " is cut";
            }
        }
        QPixmap picture = dialog.grab();
        ASSERT_FALSE(picture.isNull());
        const char* keep = std::getenv("ZIMRA_DIALOG_PICTURES");
        const fs::path folder = keep ? fs::path(keep) : dir.path();
        ASSERT_TRUE(picture.save(QString::fromStdString((folder / (name + ".png")).string()), "PNG"));
        image = picture.toImage();
    }
    // A push button needs its text and a little room; a check box, a radio
    // button or a label what its size hint says.
    static int NeededWidth(QWidget* w) {
        if (auto* b = qobject_cast<QPushButton*>(w))
            return b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) + 12;
        return w->minimumSizeHint().width();
    }
    static std::string ControlText(QWidget* w) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
        return {};
    }
    // Pixels of exactly this colour in the picture.
    int Count(QColor c) const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == c;
        return n;
    }
    QImage image;
};

TEST_F(DialogPictures, Settings) {
    ShellIntegration shell(env, ShellProgram::At(std::string(kProgramPath)), ShippedCodecs(), registry, settings,
                           messages);
    CSettingsDialog dialog(settings, shell, registry, messages, true, nullptr);
    Picture(dialog, "zimra-settings");
    EXPECT_LT(image.width(), 900);
    EXPECT_LT(image.height(), 700);
}

TEST_F(DialogPictures, ExportSetup) {
    settings.ExportEnabled = 1;
    settings.ExportMode = 2;
    settings.ExportFormatSrc = 2;
    settings.ExportPath = "/home/user/Videos/reports";
    settings.ExportNameOfFileForFormat = "/home/user/.config/zimra/ExportFormat.txt";
    CExportSetupDialog dialog(settings, messages, {}, nullptr);
    Picture(dialog, "zimra-export");
    EXPECT_LT(image.width(), 900);
    EXPECT_LT(image.height(), 700);
    // The two path fields in use, on their pale background.
    EXPECT_GT(Count(QColor(249, 248, 231)), 2 * 300 * 10);

    // The longest field designation tip, every line of it on screen.
    dialog.OpenLink(QStringLiteral("zimra://local.key_video"), dialog.mapToGlobal(QPoint(40, 40)));
    CInfoTip* tip = dialog.Tips().Tip();
    ASSERT_NE(tip, nullptr);
    QApplication::processEvents();
    QPixmap picture = tip->grab();
    const char* keep = std::getenv("ZIMRA_DIALOG_PICTURES");
    ASSERT_TRUE(picture.save(
        QString::fromStdString(((keep ? fs::path(keep) : dir.path()) / "zimra-export-video-fields.png").string()),
        "PNG"));
    EXPECT_LE(tip->height(), tip->screen()->availableGeometry().height());
}

}  // namespace
}  // namespace zimra::test
