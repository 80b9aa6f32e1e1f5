// The used and free space of a logical drive as the drive and scan pages chart it.
#pragma once

#include <string>

class CDiskSpaceChart;

// Measures the drive at `rootPath` ("D:\") through the wizard's drive catalogue
// (the volume's own records where the free-space query answers for another
// disk) and shows it; a drive that cannot be measured shows no pie.
void ShowDriveSpace(CDiskSpaceChart& chart, const std::u16string& rootPath);
