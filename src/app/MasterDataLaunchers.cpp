#include "Launchers.h"

#include "TFRMANAFORM.h"

namespace lactora::launch {

bool masterData(TFRMANAFORM &main, const QString &key) {
    Q_UNUSED(main);
    Q_UNUSED(key);
    return false;
}

} // namespace lactora::launch
