// How the window's captions look: coloured ones grey out with their button, and every
// German caption fits its control (these tests run without the English catalog).
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <optional>

#include "WindowFixture.h"

inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << c.name(QColor::HexArgb).toStdString();
}

namespace ombrel::testing {
namespace {

// Pixels of about the caption colour's hue, well saturated; a greyed caption and a
// greyed image have none.
int pixelsInHueOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturationF() < 0.6f || c.valueF() < 0.3f) continue;
            const int distance = std::abs(c.hsvHue() - colour.hsvHue());
            if (std::min(distance, 360 - distance) <= 20) ++count;
        }
    }
    return count;
}

TEST_F(WindowTest, ColouredCaptionsGreyOutWithTheirButtonAndKeepTheirColourWhenEnabled) {
    showWindow();
    form->showServiceControls(true);
    struct Row {
        const char* name;
        QColor colour;
    };
    const Row rows[] = {
        {"bbRead", QColor(0, 0x80, 0)},       {"bbSend", QColor(0xFF, 0, 0)},
        {"bbDisconnect", QColor(0xFF, 0, 0)}, {"bbKal", QColor(0xFF, 0, 0)},
        {"bbConnect", QColor(0, 0x80, 0)},    {"bbUpdate", QColor(0, 0, 0xFF)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QWidget* button = control(r.name);
        button->setEnabled(true);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            EXPECT_EQ(button->palette().color(group, QPalette::ButtonText), r.colour);
        EXPECT_GT(pixelsInHueOf(button->grab().toImage(), r.colour), 0);

        button->setEnabled(false);
        EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText),
                  QApplication::palette(button).color(QPalette::Disabled, QPalette::ButtonText))
            << "the style's greyed caption";
        EXPECT_EQ(pixelsInHueOf(button->grab().toImage(), r.colour), 0);
    }
}

// A caption as the style lays it out: the text's width, and the width the control gives it.
struct CaptionRoom {
    QString text;
    int textWidth = 0;
    int room = 0;
};

QString withoutMnemonic(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int iconRoom(const QAbstractButton* b) {
    constexpr int kIconSpacing = 4;  // between image and caption, in Qt's common style
    return b->icon().isNull() ? 0 : b->iconSize().width() + kIconSpacing;
}

std::optional<CaptionRoom> captionRoomOf(QWidget* w) {
    QStyle* style = w->style();
    CaptionRoom c;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap()) return std::nullopt;
        c.text = label->text();
        c.room = label->contentsRect().width() - 2 * label->margin();
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        c.text = box->title();
        // The title's own padding belongs to it.
        c.textWidth = std::max(label.width(), box->fontMetrics().horizontalAdvance(c.text));
        c.room = box->width() - label.left();
        return c;
    } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return std::nullopt;
        QStyleOptionToolButton option;
        option.initFrom(tool);
        c.text = tool->text();
        c.room =
            tool->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, tool);
        if (tool->toolButtonStyle() != Qt::ToolButtonTextUnderIcon) c.room -= iconRoom(tool);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QStyle::SubElement contents =
            qobject_cast<QCheckBox*>(w)      ? QStyle::SE_CheckBoxContents
            : qobject_cast<QRadioButton*>(w) ? QStyle::SE_RadioButtonContents
                                             : QStyle::SE_PushButtonContents;
        c.text = button->text();
        c.room = style->subElementRect(contents, &option, button).width() - iconRoom(button);
    } else {
        return std::nullopt;
    }
    c.textWidth = w->fontMetrics().horizontalAdvance(withoutMnemonic(c.text));
    return c;
}

TEST_F(WindowTest, EveryGermanCaptionFitsItsControl) {
    showWindow();
    // Every control that ever shows, the service mode's and the unit-dependent ones too.
    form->showServiceControls(true);
    for (const char* name : {"gbDeltaDigits", "rgVibration", "lblUpdate", "edCountFF"})
        control(name)->setVisible(true);
    QApplication::processEvents();
    ASSERT_EQ(control<QAbstractButton>("bbSend")->text(), QStringLiteral("Übertragen"))
        << "German captions, no catalog";

    int captions = 0;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const std::optional<CaptionRoom> c = captionRoomOf(w);
        if (!c) continue;
        ++captions;
        EXPECT_LE(c->textWidth, c->room)
            << "\"" << c->text.toStdString() << "\" in " << w->metaObject()->className() << " "
            << w->objectName().toStdString();
    }
    EXPECT_GE(captions, 60) << "the walk found the captions";
}

}  // namespace
}  // namespace ombrel::testing
