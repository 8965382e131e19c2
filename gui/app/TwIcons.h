// The program's icon from the shipped icon set (icons/hicolor/<n>x<n>/apps),
// offered to wx as the art id "folioset".
#pragma once

void TwInstallIconProvider();
