#pragma once

#include "app/service/TForm2.h"

namespace ombrel {

class TForm1;

// The EEPROM window's view of the main window: its adapter (opened on demand with the
// stored port ID), its log and its desktop services.
EepromWindowLink MainWindowLink(TForm1& window);

}  // namespace ombrel
