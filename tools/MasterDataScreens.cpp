#include "Screens.h"

#include "TFRMANAFORM.h"

namespace lactora::screens {

bool masterData(TFRMANAFORM &main, const QString &dir) {
    Q_UNUSED(main);
    Q_UNUSED(dir);
    return true;
}

} // namespace lactora::screens
