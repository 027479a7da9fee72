// The update command: firmware from an Intel HEX file into the unit.
#include "app/TForm1.h"

namespace ombrel {

void TForm1::bbUpdateClick() {}

}  // namespace ombrel
