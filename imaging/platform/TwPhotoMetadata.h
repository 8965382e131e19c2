// What a photo file says about itself: its title and description, when it
// was taken, the camera and exposure, who made it and its rating. Read with
// exiv2 (libvips' EXIF and XMP blocks for the few types exiv2 cannot open);
// texts are UTF-8 whatever encoding the file used. A field the file does not
// hold stays empty (numbers 0): nothing is guessed, so a photo without a
// recorded date has none, never its file's modification time.
#pragma once

#include <filesystem>
#include <string>

struct TwPhotoMetadata {
    std::string title;
    std::string description;
    // "YYYY-MM-DDTHH:MM:SS" in the camera's local time, with "+HH:MM" or
    // "Z" after it when the file records the offset; empty when not known.
    std::string dateTaken;
    std::string cameraMake;
    std::string cameraModel;
    std::string lens;
    std::string exposureTime;   // "1/250", "2", "0.5"
    double fNumber = 0;
    int iso = 0;
    double focalLength = 0;     // mm
    std::string creator;
    std::string copyright;
    int rating = 0;             // 1 to 5; 0 none, -1 rejected

    bool empty() const;
    // The title, else the description: what a caption starts from.
    const std::string& captionText() const { return title.empty() ? description : title; }
    // The date without its offset, for ordering photos by the clock of the
    // camera that took them; empty when not known.
    std::string localDateTaken() const { return dateTaken.substr(0, 19); }
    // "Fujifilm X-T3 · 23 mm · f/2 · 1/250 s · ISO 400": the parts known.
    std::string cameraLine() const;
    // "14 March 2024, 09:30": the date for people; empty when not known.
    std::string readableDateTaken() const;
    // The readable date and the camera line, as a site shows them under a
    // photo; empty when the file recorded neither.
    std::string detailsLine() const;

    bool operator==(const TwPhotoMetadata&) const = default;
};

// Reads the file's metadata; empty when it holds none or cannot be read
// (a photo is never refused for its metadata).
TwPhotoMetadata TwReadPhotoMetadata(const std::filesystem::path& file);
