/*
 * Charts the used and free space of one drive; an empty path and a failed measurement both reach
 * the chart as zeros.
 */
#include "DriveSpace.h"

#include "CDiskSpaceChart.h"
#include "WizardLinks.h"
#include "drives/DriveCatalogue.h"

void ShowDriveSpace(CDiskSpaceChart& chart, const std::u16string& rootPath) {
  const std::optional<engine::VolumeSpace> space =
      rootPath.empty() ? std::nullopt : wizard::DriveCatalogue().Space(rootPath.front());
  chart.SetSizes(space ? space->TotalBytes : 0, space ? space->FreeBytes : 0);
}
