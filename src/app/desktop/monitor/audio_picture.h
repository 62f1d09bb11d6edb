// The picture the monitor shows while only audio plays: a loudspeaker.
#pragma once

#include <QWidget>

namespace zimra {

class AudioPicture : public QWidget {
    Q_OBJECT
public:
    explicit AudioPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zimra
