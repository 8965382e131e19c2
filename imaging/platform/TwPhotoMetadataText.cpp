// The photo's details as people read them: the camera line and the date.
#include "TwPhotoMetadata.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// An empty prefix never matches, so an empty make cannot make every model count as already naming
// the maker.
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (prefix.empty() || text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// "FUJIFILM" → "Fujifilm", "NIKON CORPORATION" → "Nikon": makers write
// their names in capitals and with their company form.
std::string makerName(std::string make) {
    static constexpr std::array<const char*, 8> kCompanyWords = {
        " CORPORATION", " Corporation", " CORP.", " Corp.", " COMPANY", " Co., Ltd.", ", Inc.", " IMAGING"};
    // Suffixes are tried in list order against the shrinking name, so "NIKON CORPORATION" loses "
    // CORPORATION"; the name must stay longer than the suffix, so a make that is nothing but a
    // suffix is kept.
    for (const char* word : kCompanyWords) {
        const std::string suffix(word);
        if (make.size() > suffix.size() && make.compare(make.size() - suffix.size(), suffix.size(), suffix) == 0)
            make.erase(make.size() - suffix.size());
    }
    // Names of three letters or fewer stay in capitals, as with "DJI"; any lower-case letter means
    // the maker chose its own casing.
    bool allCapitals = make.size() > 3;
    for (const char c : make) {
        if (std::islower(static_cast<unsigned char>(c))) allCapitals = false;
    }
    if (allCapitals) {
        // Only letters right after a letter are lowered, so "NIKON" becomes "Nikon" and "KONICA
        // MINOLTA" becomes "Konica Minolta".
        for (std::size_t i = 1; i < make.size(); ++i) {
            if (std::isalpha(static_cast<unsigned char>(make[i - 1])))
                make[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(make[i])));
        }
    }
    return make;
}

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", std::round(value * 10) / 10);
    return buffer;
}

}  // namespace

std::string TwPhotoMetadata::cameraLine() const {
    std::string line;
    const auto add = [&line](const std::string& part) {
        if (part.empty()) return;
        if (!line.empty()) line += " \u00b7 ";
        line += part;
    };
    // "Canon" with "Canon EOS R5" names the maker once.
    const std::string maker = makerName(cameraMake);
    // Both the cleaned name and the raw make are tried, so "NIKON CORPORATION" with "NIKON Z 6"
    // shows only the model, as it stands.
    if (startsWithIgnoringCase(cameraModel, maker) || startsWithIgnoringCase(cameraModel, cameraMake))
        add(cameraModel);
    else
        add(maker.empty() || cameraModel.empty() ? maker + cameraModel : maker + " " + cameraModel);
    // The focal length is rounded to whole millimetres first, so 23.4 gives "23 mm".
    if (focalLength > 0) add(number(std::round(focalLength)) + " mm");
    // number() keeps one decimal and %g drops a trailing zero: 2.0 gives "f/2", 5.6 gives "f/5.6".
    if (fNumber > 0) add("f/" + number(fNumber));
    if (!exposureTime.empty()) add(exposureTime + " s");
    if (iso > 0) add("ISO " + std::to_string(iso));
    return line;
}

std::string TwPhotoMetadata::readableDateTaken() const {
    static constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                            "May",     "June",     "July",      "August",
                                                            "September", "October", "November", "December"};
    // Needs at least the "YYYY-MM-DDTHH:MM:SS" part; an empty date gives an empty result.
    if (dateTaken.size() < 19) return {};
    const int month = std::stoi(dateTaken.substr(5, 2));
    if (month < 1 || month > 12) return {};
    // "2024-03-14T09:30:00" gives "14 March 2024, 09:30": the day loses a leading zero through
    // stoi, the seconds and any offset are left out.
    return std::to_string(std::stoi(dateTaken.substr(8, 2))) + " " + kMonths[static_cast<std::size_t>(month - 1)] +
           " " + dateTaken.substr(0, 4) + ", " + dateTaken.substr(11, 5);
}

std::string TwPhotoMetadata::detailsLine() const {
    const std::string date = readableDateTaken();
    const std::string camera = cameraLine();
    // The separator is written only when both parts are there, so either alone stands without one.
    return date.empty() || camera.empty() ? date + camera : date + " \u00b7 " + camera;
}
