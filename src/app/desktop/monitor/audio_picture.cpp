/*
 * Paints a loudspeaker with three sound waves on a dark ground, scaled to the widget's shorter
 * side and computed afresh at each paint.
 */
#include "app/desktop/monitor/audio_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace zimra {

// Qt no longer clears the background first, so paintEvent has to fill the whole rectangle before
// it may return early.
AudioPicture::AudioPicture(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void AudioPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(24, 24, 28));
    const int side = std::min(width(), height()) / 2;
    if (side < 8) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0 - side * 0.55, height() / 2.0);
    // The drawing unit: a 200 by 100 widget gives side 50 and unit 5, hence wave radii of 16, 24
    // and 32.
    const double u = side / 10.0;
    // The speaker's magnet and cone.
    QPainterPath cone;
    cone.moveTo(-3 * u, -1.6 * u);
    cone.lineTo(-1 * u, -1.6 * u);
    cone.lineTo(2 * u, -4 * u);
    cone.lineTo(2 * u, 4 * u);
    cone.lineTo(-1 * u, 1.6 * u);
    cone.lineTo(-3 * u, 1.6 * u);
    cone.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 210));
    p.drawPath(cone);
    // Three sound waves.
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        p.setPen(QPen(QColor(120, 190, 120), std::max(1.0, u * 0.6), Qt::SolidLine, Qt::RoundCap));
        const double r = (1.6 + 1.6 * i) * u;
        // Angles count in sixteenths of a degree.
        p.drawArc(QRectF(2 * u - r, -r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
}

}  // namespace zimra
