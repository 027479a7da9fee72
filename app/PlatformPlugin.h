#pragma once

namespace ombrel {

// Chooses options of Qt's platform plugin before the QApplication exists, unless the user
// chose a platform (QT_QPA_PLATFORM or -platform, which wins over the environment). One file
// per platform: nothing on Linux; on Windows text through DirectWrite, since with Qt's GDI
// font engine line edits draw their text above their box under Wine.
void ChoosePlatformPluginOptions();

}  // namespace ombrel
