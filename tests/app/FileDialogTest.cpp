// The file dialogs of the window as the desktop shows them: where they start, and a chosen
// file whose name has umlauts reaching the settings file code intact.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>
#include <functional>

#include "app/QtPlatformServices.h"
#include "dongle/Clock.h"
#include "settings/SettingsFile.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

// Runs `choose` on the dialog once it is open; it closes the dialog.
std::optional<std::string> OpenWith(QtPlatformServices& platform,
                                    const std::function<void(QFileDialog&)>& choose) {
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog open";
            return;
        }
        choose(*dialog);
    });
    return platform.openFileName({"Einstellungen (*.ini)|*.ini", "ini", {}});
}

TEST(FileDialogTest, StartsInTheDocumentsFolderOnWindowsElseInTheWorkingFolder) {
    SteadyClock clock;
    QtPlatformServices platform(clock);
    QString startedIn;
    const std::optional<std::string> chosen = OpenWith(platform, [&](QFileDialog& dialog) {
        startedIn = dialog.directory().absolutePath();
        dialog.reject();
    });
    EXPECT_FALSE(chosen.has_value());
#ifdef _WIN32
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
    const QString expected = QDir::currentPath();
#endif
    EXPECT_EQ(QDir::cleanPath(startedIn), QDir::cleanPath(expected));
}

TEST(FileDialogTest, AFileNamedWithUmlautsIsReadThroughTheChosenPath) {
    testing::TempDir folder;
    const std::string file = folder.path("Einstellungen für Größe Ä.ini");
    SettingsFileContent saved;
    saved.record[1] = 42;
    saved.legend = "Prüfstand Süd";
    ASSERT_TRUE(SaveSettingsFile(file, saved).ok());

    SteadyClock clock;
    QtPlatformServices platform(clock);
    const std::optional<std::string> chosen = OpenWith(platform, [&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(file));
        // QDialog makes it public; QFileDialog takes the selection in it.
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(chosen.has_value());
    const SettingsLoadResult loaded = LoadSettingsFile(*chosen);
    ASSERT_TRUE(loaded.fileRead) << *chosen;
    EXPECT_EQ(loaded.content.record[1], 42);
    EXPECT_EQ(loaded.content.legend, "Prüfstand Süd");
}

}  // namespace
}  // namespace ombrel
