#include "QtPlatformServices.h"

#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "FileDialogFolder.h"

namespace ombrel {

void QtPlatformServices::sleepMs(int ms) {
    clock_.sleepMs(ms);
}

void QtPlatformServices::processEvents() {
    // Repaint only: a click or key arriving now would start a second device operation
    // in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtPlatformServices::repaintWhileWaiting() {
    // A read polls the adapter every millisecond; a repaint that often would only cost.
    constexpr auto kEvery = std::chrono::milliseconds(20);
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRepaint_ < kEvery) return;
    lastRepaint_ = now;
    processEvents();
}

LocalDate QtPlatformServices::localDate() {
    const QDate d = QDate::currentDate();
    return {d.year(), d.month(), d.day()};
}

void QtPlatformServices::beep(Beep) {
    QApplication::beep();
}

bool QtPlatformServices::askYesNo(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Info"), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString QtNameFilters(const std::string& pairs) {
    const QStringList parts = QString::fromStdString(pairs).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses of the name; add them when missing.
        if (!name.contains(QLatin1Char('('))) name += QStringLiteral(" (%1)").arg(patterns);
        filters << name;
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

std::optional<std::string> runDialog(QWidget* parent, const FileDialogSpec& spec,
                                     QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, QString::fromStdString(spec.title));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (const QString folder = FileDialogStartFolder(); !folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setNameFilter(QtNameFilters(spec.filter));
    if (!spec.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(spec.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace

std::optional<std::string> QtPlatformServices::openFileName(const FileDialogSpec& spec) {
    return runDialog(parent_, spec, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtPlatformServices::saveFileName(const FileDialogSpec& spec) {
    return runDialog(parent_, spec, QFileDialog::AcceptSave);
}

void QtPlatformServices::errorBox(const std::string& text) {
    QMessageBox::critical(parent_, QApplication::applicationName(), QString::fromStdString(text));
}

}  // namespace ombrel
