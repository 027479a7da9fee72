// Saving and loading the settings record as a settings file.
#include <QLineEdit>

#include "app/TForm1.h"
#include "dongle/PlatformServices.h"
#include "dongle/Text.h"
#include "settings/SettingsFile.h"

namespace ombrel {
namespace {

FileDialogSpec dialogSpec(const FileDialogObject& dialog) {
    return {dialog.filter().toStdString(), dialog.defaultExtension().toStdString(), {}};
}

}  // namespace

void TForm1::bbSaveClick() {
    // The record follows the controls even when the user cancels the dialog.
    set_var();
    const auto path = env().platform.saveFileName(dialogSpec(*dlgSave));
    if (!path) return;
    const SettingsSaveResult result =
        SaveSettingsFile(*path, {state().record, edComment->text().toStdString()});
    if (!result.ok()) env().platform.errorBox(result.error);
}

void TForm1::bbLoadClick() {
    const auto path = env().platform.openFileName(dialogSpec(*dlgOpen));
    if (!path) return;
    const SettingsLoadResult loaded = LoadSettingsFile(*path);
    if (!loaded.fileRead) {
        // Taking an unreadable file as empty would set every setting to 0 without a word.
        env().platform.errorBox(Format(_("aus %s kann nicht gelesen werden"), path->c_str()));
        return;
    }
    state().record = loaded.content.record;
    // The file's code page is taken care of: the legend comes as UTF-8.
    edComment->setText(QString::fromStdString(loaded.content.legend));
    SetFormA(0);
}

}  // namespace ombrel
