// The settings record in the window's controls: SetFormA (record to controls), set_var
// (controls to record) and the controls' own rules (texts beside the spinners, which
// controls show, the coupling of the two switching thresholds).
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>

#include "app/TForm1.h"
#include "app/widgets/RadioGroup.h"
#include "app/widgets/TrackBar.h"
#include "app/widgets/UpDown.h"

namespace ombrel {
namespace {

// Half-percent steps in the shortest decimal form with the user's decimal separator.
QString percentText(int halfPercent) {
    return QLocale::system().toString(halfPercent * 0.5, 'g', QLocale::FloatingPointShortest) +
           QLatin1Char('%');
}

std::uint8_t rowBits(const QCheckBox* const* boxes, int count) {
    std::uint8_t bits = 0;
    for (int b = 0; b < count; ++b) {
        if (boxes[b]->isChecked()) bits |= static_cast<std::uint8_t>(1u << b);
    }
    return bits;
}

void showRowBits(QCheckBox* const* boxes, int count, std::uint8_t bits) {
    for (int b = 0; b < count; ++b) boxes[b]->setChecked(SettingsRecord::RowBit(bits, b));
}

}  // namespace

void TForm1::SetFormA(int) {
    const SettingsRecord& r = state().record;
    const OutputFields out = r.OutputParts();
    rgTaster->setItemIndex(out.function);
    rgAusgang->setItemIndex(out.normallyClosed ? 1 : 0);
    // Done whether or not the check box itself is visible (service mode).
    cbDeltaTast->setChecked(out.dynamicButtonEvaluation);
    cbDeltaTastClick();
    udDeltaDigits->setPosition(out.deltaDigits);
    udDeltaDigitsClick();
    rgTasterClick();
    // Off before on, so the coupling works against the new switch-off value.
    udOff->setPosition(r.Off());
    udOffClick();
    udOn->setPosition(r.On());
    udOnClick();
    udDynamisch->setPosition(r.DynTime() / 10);
    udDynamischClick();
    showRowBits(cbLED1_.data(), 8, r.LED1Logic());
    showRowBits(cbLED2_.data(), 8, r.LED2Logic());
    showRowBits(cbLED3_.data(), 8, r.LED3Logic());
    rgVibration->setItemIndex(r.Vibration() & 1);
    tbLED1->setValue(r.LED1Bright());
    tbLED2->setValue(r.LED2Bright());
    tbLED3->setValue(r.LED3Bright());
    udBlink->setPosition(r.FlashTime() / 10);
    udBlinkClick();
    showRowBits(cb1_on.data(), 7, r.LG1());
    showRowBits(cb2_on.data(), 7, r.LG2());
    rgReaction->setItemIndex(r.Reaction());
}

void TForm1::set_var() {
    SettingsRecord& r = state().record;
    OutputFields out;
    out.function = static_cast<std::uint8_t>(std::max(rgTaster->itemIndex(), 0));
    out.dynamicButtonEvaluation = cbDeltaTast->isChecked();
    out.deltaDigits = static_cast<std::uint8_t>(udDeltaDigits->position());
    out.normallyClosed = rgAusgang->itemIndex() == 1;
    r.SetOutputParts(out);
    r.SetOn(static_cast<std::uint8_t>(udOn->position()));
    r.SetOff(static_cast<std::uint8_t>(udOff->position()));
    r.SetDynTime(static_cast<std::uint16_t>(udDynamisch->position() * 10));
    r.SetLED1Logic(rowBits(cbLED1_.data(), 8));
    r.SetLED2Logic(rowBits(cbLED2_.data(), 8));
    r.SetLED3Logic(rowBits(cbLED3_.data(), 8));
    r.SetVibration(rgVibration->itemIndex() == 1 ? 1 : 0);
    r.SetLED1Bright(static_cast<std::uint8_t>(tbLED1->value()));
    r.SetLED2Bright(static_cast<std::uint8_t>(tbLED2->value()));
    r.SetLED3Bright(static_cast<std::uint8_t>(tbLED3->value()));
    r.SetFlashTime(static_cast<std::uint8_t>(udBlink->position() * 10));
    r.SetLG1(rowBits(cb1_on.data(), 7));
    r.SetLG2(rowBits(cb2_on.data(), 7));
    r.SetReaction(static_cast<std::uint8_t>(std::max(rgReaction->itemIndex(), 0)));
}

void TForm1::udDynamischClick() {
    edDynamisch->setText(QString::number(udDynamisch->position()) + QStringLiteral("0ms"));
}

void TForm1::edDynamischDblClick() {
    udDynamisch->setPosition(15);
    udDynamischClick();
}

void TForm1::rgTasterClick() {
    const bool dynamic = rgTaster->itemIndex() == 1;
    edDynamisch->setVisible(dynamic);
    udDynamisch->setVisible(dynamic);
    rgAusgang->setVisible(rgTaster->itemIndex() != 2);
}

void TForm1::udOnClick() {
    const int off = udOff->position();
    if (udOn->position() > off - 3) udOn->setPosition(off - 2);
    edOn->setText(percentText(udOn->position()));
}

void TForm1::udOffClick() {
    const int off = udOff->position();
    if (udOn->position() > off - 3) udOn->setPosition(off - 2);
    edOff->setText(percentText(off));
    udOnClick();
}

void TForm1::udBlinkClick() {
    const int p = udBlink->position();
    edBlink->setText(QStringLiteral("%1.%2s").arg(p / 10).arg(p % 10));
}

void TForm1::cbDeltaTastClick() {
    const bool dynamicEvaluation = cbDeltaTast->isChecked();
    gbOn->setVisible(!dynamicEvaluation);
    gbOff->setVisible(!dynamicEvaluation);
    gbDeltaDigits->setVisible(dynamicEvaluation);
}

void TForm1::udDeltaDigitsClick() {
    const int k = udDeltaDigits->position() + 1;
    edDeltaDigits->setText(QStringLiteral("%1 / %2 / %3").arg(8 * k).arg(16 * k).arg(32 * k));
}

}  // namespace ombrel
