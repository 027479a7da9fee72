// Continuous query and output test.
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/TForm1.h"
#include "app/widgets/RadioGroup.h"
#include "app/widgets/SpeedButton.h"
#include "app/widgets/UpDown.h"
#include "checks/LiveCheckState.h"
#include "dongle/Text.h"
#include "settings/ReadoutReply.h"

namespace ombrel {
namespace {

// What the query locks while it runs, in the order it locks and unlocks them. `bbSend` is
// unlocked only after a good read-out; `bbTest` is not among them, as a running test
// keeps it usable.
std::vector<QWidget*> QueryLockedControls(TForm1& f) {
    return {f.bbRead,    f.bbSend,       f.bbLoad,      f.bbSave,     f.bbUpdate,
            f.bbConnect, f.bbDisconnect, f.bInfo,       f.gbVersion,  f.gbOff,
            f.gbOn,      f.rgTaster,     f.rgAusgang,   f.gbLED,      f.gbDongle,
            f.bbKal,     f.udDynamisch,  f.rgVibration, f.rgReaction, f.Memo1};
}

}  // namespace

void TForm1::sbAbfrageClick() {
    const DeviceOperation operation(state().device);
    if (sbAbfrage->down()) {
        state().readout.quiet = true;
        bbReadClick();
        // A failed read-out has already released the button. Locking now, with no test
        // whose button could end the query, would leave the window locked for as long as
        // the unit does not answer: every further press fails the same way, and the search
        // and the connect that could mend the link are among the locked controls. So a
        // query that could not start unlocks again at once.
        if (!state().readout.ok && !sbAbfrage->down() &&
            state().liveChecks.outputTest.state == OutputTestState::kIdle) {
            sbAbfrageClick();
            return;
        }
        if (state().liveChecks.outputTest.state == OutputTestState::kIdle)
            bbTest->setEnabled(false);  // a running test keeps it, so a click can end it
        for (QWidget* w : QueryLockedControls(*this)) w->setEnabled(false);
        Timer1->start();  // also after a failed read-out: the next tick tries again
        return;
    }
    state().liveChecks.outputTest.state = OutputTestState::kIdle;
    Timer1->stop();
    bbTest->setEnabled(true);
    for (QWidget* w : QueryLockedControls(*this)) w->setEnabled(w != bbSend || state().readout.ok);
}

void TForm1::Timer1Timer() {
    LiveCheckState& live = state().liveChecks;
    // A tick that comes due while the unit is busy (inside another tick's read-out, or any
    // other exchange that lets the window repaint) is dropped; the next one comes 400 ms on.
    if (state().device.busy()) return;
    const DeviceOperation operation(state().device);
    bbReadClick();
    bbRead->setEnabled(false);
    const ReadoutState& rs = state().readout;
    const OutputTestStep step = LoggedOutputTestTick(log(), live.outputTest, rs.ok,
                                                     rs.lastAnswer[ReadoutReply::kStatusOffset]);
    if (step.endTest) bbTestClick();
}

void TForm1::bbTestClick() {
    OutputTestState& test = state().liveChecks.outputTest;
    if (test.state == OutputTestState::kIdle) {
        test.state = OutputTestState::kStarted;
        test.ticks = 0;
        ClearLog();
        AppendLog(_("Ausgangstest ist gestartet"));
        sbAbfrage->setDownState(true);
    } else {
        test.state = OutputTestState::kIdle;
        AppendLog(_("Ausgangstest ist beendet"));
        sbAbfrage->setDownState(false);
    }
    sbAbfrageClick();
}

void TForm1::StopContinuousQuery() {
    Timer1->stop();
    sbAbfrage->setDownState(false);
}

}  // namespace ombrel
