#pragma once

#include <QtGlobal>

// The art is linked from a static library, whose resources are only registered when something
// names them; Q_INIT_RESOURCE has to be used from the global namespace.
inline void quilletInitResources()
{
    Q_INIT_RESOURCE(assets);
}
