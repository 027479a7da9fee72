#include "app/service/MainWindowLink.h"

#include "app/TForm1.h"

namespace ombrel {

EepromWindowLink MainWindowLink(TForm1& window) {
    return {window.env().adapters, window.env().platform, window.log(),
            [&window]() -> FtHandle { return window.OpenOnDemand() ? window.state().adapter : 0; },
            window.state().device};
}

}  // namespace ombrel
