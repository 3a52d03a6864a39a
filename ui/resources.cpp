#include "ui/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE has to be used from the global namespace.
static void registerAssets()
{
    Q_INIT_RESOURCE(assets);
}

namespace quillet {

void initResources()
{
    registerAssets();
}

} // namespace quillet
