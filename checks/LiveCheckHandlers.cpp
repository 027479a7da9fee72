// Calibration, output test and continuous query.
#include <QTimer>

#include "app/TForm1.h"
#include "app/widgets/SpeedButton.h"

namespace ombrel {

void TForm1::bbKalClick() {}
void TForm1::bbTestClick() {}
void TForm1::sbAbfrageClick() {}
void TForm1::Timer1Timer() {}

void TForm1::StopContinuousQuery() {
    Timer1->stop();
    sbAbfrage->setDownState(false);
}

}  // namespace ombrel
