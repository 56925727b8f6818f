#include "Launchers.h"

#include "TFRMANAFORM.h"

namespace lactora::launch {

bool movements(TFRMANAFORM &main, const QString &key) {
    Q_UNUSED(main);
    Q_UNUSED(key);
    return false;
}

} // namespace lactora::launch
