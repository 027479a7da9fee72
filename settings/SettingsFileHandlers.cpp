// Saving and loading the settings record as a settings file.
#include "app/TForm1.h"

namespace ombrel {

void TForm1::bbSaveClick() {}
void TForm1::bbLoadClick() {}

}  // namespace ombrel
