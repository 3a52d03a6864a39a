#include "app/app_state.h"

namespace quillet {

bool RenameDone = false;

} // namespace quillet
