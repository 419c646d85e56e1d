#include "nc/NcModalState.h"

namespace nc {

NcModal& NcModalState() {
    static NcModal state;
    return state;
}

} // namespace nc
