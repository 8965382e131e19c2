// The settings dictionary keys of an image ("contrast", "blur", ...,
// "comic", "25Years", ...) and how one text value is applied to an image
// through its setter. Numbers are read locale-independently; flags are
// "1" (on) or "0" (off).
#pragma once

#include <string>
#include <vector>

class TwImage;

// Every numeric and flag key, in dictionary order.
const std::vector<std::string>& TwImageSettingKeys();

// False when the key is unknown or the value is not a number (flags: not
// "0" or "1"). A number outside the setting's range is handed to the setter,
// which ignores it, as stored settings are.
bool TwApplyImageSetting(TwImage& image, const std::string& key, const std::string& value);
