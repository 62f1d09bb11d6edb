// The "Set Merit" dialog: a vertical trackbar over the merit scale with its
// labels, the "New" field linked to it, the "Previous" merit, and a marker of
// the current merit beside the scale (set_merit_model.h has the rules).
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QSlider;

namespace zimra {

class CSetMeritDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTrackbarId = 1251;
    static constexpr int kNewId = 1252;
    static constexpr int kPreviousId = 1253;
    static constexpr int kMarkerId = 1257;
    static constexpr int kTopMarkerId = 1258;

    CSetMeritDialog(uint32_t current, QWidget* owner);

    // The merit OK took; none after Cancel.
    std::optional<uint32_t> Result() const { return result_; }
    QSlider* Trackbar() const { return trackbar_; }
    QLineEdit* NewField() const { return new_; }
    QLineEdit* PreviousField() const { return previous_; }
    QLabel* Marker() const { return marker_; }
    QLabel* TopMarker() const { return topMarker_; }
    // Beeps given so far (a refused key, a clamped thumb, a refused OK).
    int Beeps() const { return beeps_; }
    // OK pressed: closes the dialog when "New" holds a merit (Enter and the
    // OK button come here too).
    void Ok();
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Beep();
    void NewEdited();
    void ThumbMoved();
    // The height in the scale's widget of a trackbar position.
    int ScaleY(double position) const;
    void PlaceScale();

    uint32_t current_;
    std::optional<uint32_t> result_;
    QSlider* trackbar_ = nullptr;
    QWidget* scale_ = nullptr;
    QLineEdit* new_ = nullptr;
    QLineEdit* previous_ = nullptr;
    QLabel* marker_ = nullptr;
    QLabel* topMarker_ = nullptr;
    std::vector<QLabel*> labels_;
    int beeps_ = 0;
};

}  // namespace zimra
