#include "app/desktop/main_window/lamp_widget.h"

#include "app/desktop/common/theme_color.h"
#include "core/report_sink.h"

namespace zimra {

namespace {
// Backgrounds of the three states: neutral grey, a lit green, a dark grey.
constexpr Rgb kResetBack{228, 228, 224};
constexpr Rgb kLitBack{92, 214, 92};
constexpr Rgb kUnlitBack{96, 96, 96};
}  // namespace

LampWidget::LampWidget(const QString& label, QWidget* parent) : QLabel(label, parent) {
    setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    setFont(f);
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("NTSC")) + 12);
    setMinimumHeight(fontMetrics().height() + 6);
    SetState(kLampReset);
}

void LampWidget::SetState(int state) {
    if (state == state_) return;
    state_ = state;
    Rgb back = state == kLampLit ? kLitBack : state == kLampUnlit ? kUnlitBack : kResetBack;
    const bool dark = ButtonFaceBlack(palette());
    back = ThemeColor(back, dark);
    Rgb text = ContrastTextColor(back);
    // A reset lamp's label is drawn faint: it tells nothing yet.
    QColor textColor = ToQColor(text);
    if (state == kLampReset) textColor = dark ? QColor(150, 150, 150) : QColor(150, 150, 146);
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: 3px; }")
                      .arg(ToQColor(back).name(), textColor.name(), ToQColor(back).darker(140).name()));
}

}  // namespace zimra
