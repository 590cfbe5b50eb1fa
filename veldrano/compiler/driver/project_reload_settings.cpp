/*
 * Reloads the settings into the caller's model and passes the observer on to the loader.
 */
#include "veldrano/compiler/driver/project_reload.h"
#include "veldrano/project/model/settings_file.h"

namespace veldrano::compiler {

void ReloadProjectSettings(ProjectModel& model, ProjectObserver& observer) {
  LoadProjectSettings(model, 0, observer);
}

}  // namespace veldrano::compiler
