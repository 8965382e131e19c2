// Enabled states of the main window's buttons and of its site menu's items.
#pragma once

struct TwMainWindowState {
    bool makeSiteButton = true;
    bool editButton = false;
    bool publishButton = false;
    bool effectPopup = false;
    bool settingsItem = false;
    bool addImageItem = false;
    bool makeNewSiteItem = true;
    bool deleteImagesItem = false;
    bool deleteSiteItem = false;
    bool editSiteItem = false;
    bool publishItem = false;
    bool checkPublishedSiteItem = false;  // the site publishes to the user's own server
    bool changeThemeItem = false;
    bool operator==(const TwMainWindowState&) const = default;
};
