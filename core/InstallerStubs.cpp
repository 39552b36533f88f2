// Installers of features that are not built yet: each does nothing.
#include "Installers.h"

namespace kelvane {

void InstallIntroSkipHooks() {}
void InstallTickRateHooks() {}
void InstallMovieHooks() {}

}  // namespace kelvane
