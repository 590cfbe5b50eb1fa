/*
 * Finds the picture file that belongs to a caption and shows it in the pin chart window, or shows
 * a message instead when the model has no processor chosen.
 */
#include "veldrano/ui/main/show_peripheral_picture.h"

#include "common/program_folder.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/ui/main/cp1252.h"
#include "veldrano/ui/main/peripheral_picture.h"
#include "veldrano/ui/main/pin_chart_window.h"

namespace veldrano::ui {

void ShowPeripheralPicture(const std::string& caption, ProjectModel& model, PinChartWindow& pinChart,
                           MessageBox& messages, const std::filesystem::path& programFolder) {
  if (NoProcessorChosen(model)) {
    messages.Show(LoadTextPlus100(36), "", MessageIcon::None, MessageButtons::Ok);
    return;
  }
  const std::string file = PeripheralPictureFile(caption, model);
  if (!file.empty()) {
    // If the file is not found, nothing is loaded, yet the window still comes to the front under
    // the new title.
    if (auto found = common::FindDataFile(programFolder, file)) pinChart.LoadPicture(*found);
  }
  pinChart.BringToFront();
  pinChart.SetTitle(FromCp1252(caption));
  if (file.empty()) pinChart.Close();
}

}  // namespace veldrano::ui
