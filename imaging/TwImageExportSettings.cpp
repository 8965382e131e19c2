/*
 * Compares two export settings the way their saved dictionaries would see them. Integers, flags
 * and texts must match exactly, and floats after rounding to six decimals, so a record reloaded
 * from its dictionary matches the settings it was written from.
 */
#include "TwImageExportSettings.h"

#include <cmath>

namespace {

// The dictionary keeps numbers as "%f": equal when the six-decimal texts are.
bool sameAtSixDecimals(float a, float b) {
    // Two NaNs count as equal here; without this check NaN would never match itself.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // Widened to double before scaling. For example, 0.85f and 0.8500001f both round to 850000 and
    // so compare equal.
    return std::round(static_cast<double>(a) * 1e6) == std::round(static_cast<double>(b) * 1e6);
}

}  // namespace

bool TwImageExportSettings::sameDictionaryFields(const TwImageExportSettings& other) const {
    return outputSizeOption == other.outputSizeOption && outputFileType == other.outputFileType &&
           namingOption == other.namingOption && overwriteOption == other.overwriteOption &&
           retainAspect == other.retainAspect && onlyMakeSmaller == other.onlyMakeSmaller &&
           doNotRenameFile == other.doNotRenameFile && name == other.name && renamePrefix == other.renamePrefix &&
           sameAtSixDecimals(customSizeWidth, other.customSizeWidth) &&
           sameAtSixDecimals(customSizeHeight, other.customSizeHeight) &&
           sameAtSixDecimals(customSizeWidthPercent, other.customSizeWidthPercent) &&
           sameAtSixDecimals(customSizeHeightPercent, other.customSizeHeightPercent) &&
           sameAtSixDecimals(jpgCompressionFactor, other.jpgCompressionFactor);
}
