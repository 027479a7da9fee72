#include "WindowFixture.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace ombrel::testing {

WindowTest::WindowTest()
    : timer1_(platform.addTimer({[this] { return form && form->Timer1->isActive(); },
                                 [this] { return form->Timer1->interval(); },
                                 [this] { form->Timer1Timer(); }})) {}

TForm1& WindowTest::makeWindow() {
    form = std::make_unique<TForm1>(
        Environment{adapters, clock, platform, preferences, &eepromWindow});
    return *form;
}

TForm1& WindowTest::showWindow() {
    if (!form) makeWindow();
    form->show();
    return *form;
}

void WindowTest::closeWindow() {
    form->close();
}

void WindowTest::type(const QString& text) {
    auto* memo = control<QPlainTextEdit>("Memo1");
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, text);
}

void WindowTest::pressEnter() {
    QTest::keyClick(control<QPlainTextEdit>("Memo1"), Qt::Key_Return);
}

}  // namespace ombrel::testing
