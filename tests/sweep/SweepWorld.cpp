#include "SweepWorld.h"

#include <QPushButton>
#include <QTimer>

#include "app/widgets/SpeedButton.h"
#include "app/service/MainWindowLink.h"

namespace ombrel::testing {

void WatchdogClock::pass(Duration d) {
    if (d > Duration::zero()) now_ += d;
    if (limit_ && now_ > *limit_) {
        const Duration waited = now_ - armedAt_;
        limit_.reset();
        throw WaitedTooLong{waited};
    }
}

World::World() : adapter(lib.addAdapter()) {
    unit().attachClock(&clock);
    preferences.values[QStringLiteral("Warning")] = 0;
    preferences.values[QStringLiteral("Admin")] = 1;
    form = std::make_unique<TForm1>(Environment{adapters, clock, platform, preferences, &eeprom});
    timer1_ = platform.addTimer({[this] { return form && form->Timer1->isActive(); },
                                 [this] { return form->Timer1->interval(); },
                                 [this] { form->Timer1Timer(); }});
    eeprom.attach(MainWindowLink(*form));
    form->show();  // shown: the port search finds the adapter
}

World::~World() {
    form.reset();
}

bool World::click(QWidget* control, void (TForm1::*handler)(), std::vector<std::string>& problems) {
    if (!control->isEnabled()) {
        problems.push_back("cannot click the disabled " + control->objectName().toStdString());
        return false;
    }
    (form.get()->*handler)();
    return true;
}

bool World::clickQuery(std::vector<std::string>& problems) {
    if (!form->sbAbfrage->isEnabled()) {
        problems.push_back("cannot click the disabled sbAbfrage");
        return false;
    }
    form->sbAbfrage->setDownState(!form->sbAbfrage->down());
    form->sbAbfrageClick();
    return true;
}

bool World::tick() {
    if (!form->Timer1->isActive()) return false;
    clock.sleepMs(form->Timer1->interval());
    return platform.fireTimer(timer1_);
}

bool World::connect(std::vector<std::string>& problems) {
    form->ClearLog();
    if (!click(form->bbConnect, &TForm1::bbConnectClick, problems)) return false;
    return logHas(QStringLiteral("Mit Gerät verbunden. ID: %1").arg(unit().identity.id)) &&
           form->state().readout.ok;
}

SettingsRecord World::unitRecord() {
    SettingsRecord r;
    for (std::size_t i = 0; i < SettingsRecord::kSize; ++i) r[i] = unit().eeprom[i];
    return r;
}

std::string Joined(const QStringList& lines) {
    std::string out = "{";
    for (const QString& l : lines) out += "\n  \"" + l.toStdString() + "\"";
    return out + " }";
}

}  // namespace ombrel::testing
