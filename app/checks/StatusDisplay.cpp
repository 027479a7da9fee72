// The live status of the unit after every decoded read-out: images, level bar and, in
// service mode, the raw values.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "app/TForm1.h"
#include "app/widgets/TrackBar.h"

namespace ombrel {

void TForm1::RefreshStatusDisplay(const ReadoutReply& reply) {
    const std::int32_t tref = reply.Tref();
    const std::int32_t ton = reply.Ton();
    const std::int32_t toff = reply.Toff();
    const std::int32_t tk = reply.TK();
    if (state().serviceMode) {
        lblValues->setText(QStringLiteral("T:%1   Temp:%2   TK:%3   Tref:%4   Ton:%5   Toff:%6")
                               .arg(reply.T())
                               .arg(reply.Temp())
                               .arg(tk)
                               .arg(tref)
                               .arg(ton)
                               .arg(toff));
        edCountFF->setVisible(true);
        edCountFF->setText(QString::number(reply.Counter()));
    }
    const std::uint8_t status = reply.Status();
    const auto bit = [status](int b) { return ((status >> b) & 1) != 0; };
    imgI1->setVisible(bit(0));
    imgI2->setVisible(bit(1));
    imgL1->setVisible(bit(2));
    imgL1ws->setVisible(!bit(2));
    imgL2->setVisible(bit(3));
    imgL2ws->setVisible(!bit(3));
    imgL3->setVisible(bit(4));
    imgL3ws->setVisible(!bit(4));
    imgT->setVisible(bit(5));
    imgQ->setVisible(bit(6));
    // Twice, as a range and position set in one order can be cut by the old range; the
    // second pass finds the new range in place.
    for (int pass = 0; pass < 2; ++pass) {
        tbLevel->setMaximum(tref + (3 * tref) / 100);
        tbLevel->setMinimum(ton - (4 * tref) / 100);
        tbLevel->setValue(tk);
        if (cbDeltaTast->isChecked()) {
            tbLevel->setSelection(0, 0);
        } else {
            tbLevel->setSelection(ton, toff);
        }
    }
}

}  // namespace ombrel
