#include "core/store/stores.h"

namespace kitabora {

// Each area's store starts with its demonstration records through its own
// default member initialisers or demonstration() factory.
Stores::Stores()
    : structure(StructureStore::demonstration())
{
}

} // namespace kitabora
