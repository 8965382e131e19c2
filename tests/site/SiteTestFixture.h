// A fresh data folder with the shipped themes loaded and an empty shared
// site collection saving to the data folder's sites.xml.
#pragma once

#include "TwDataFolder.h"
#include "TwImageEncoder.h"
#include "TwResources.h"
#include "TwSiteCollection.h"
#include "TwThemeDictionary.h"
#include "TwVipsRuntime.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SiteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TwEnsureVips());
        TwThemeDictionary::initializeDictionary();
        TwThemeDictionary::loadThemesFromDirectory(TwResources::path("themes"));
        // Release before initializing so a collection left over from an earlier test is replaced,
        // not reused.
        TwSiteCollection::releaseSingleton();
        TwSiteCollection::initializeSingletonInstance();
        // Both the save folder and the file name must be set before anything saves, since
        // savePath() is built from them.
        sites().setSaveDir(TwDataFolder::getApplicationSupportDirectoryAsString());
        sites().setSaveFileName(TwSiteCollection::kSaveFileName);
    }
    // Teardown undoes SetUp in reverse: the collection goes first, then the theme dictionary.
    void TearDown() override {
        TwSiteCollection::releaseSingleton();
        TwThemeDictionary::destroyDictionary();
    }

    // Valid only between SetUp and TearDown; outside them the singleton has been released.
    static TwSiteCollection& sites() { return *TwSiteCollection::sharedSingleton(); }
    std::filesystem::path sitesFile() const { return sites().savePath(); }
    std::filesystem::path sitesFolder() const { return TwDataFolder::getApplicatioSitesDirectoryAsURL(); }

    // A fresh collection reading the same sites.xml.
    static std::unique_ptr<TwSiteCollection> reloaded() {
        auto other = std::make_unique<TwSiteCollection>();
        other->setSaveDir(sites().saveDir());
        other->setSaveFileName(sites().saveFileName());
        other->loadXMLFile();
        return other;
    }

    // Every pixel gets the same value in all three bands: grey 128 gives (128,128,128); the 8-bit
    // cast and sRGB tag come before PNG encoding, whose result is dereferenced without a check.
    static std::string pngOf(int width, int height, double grey) {
        const vips::VImage image = vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + grey;
        return *TwEncodeImage(TwPlatformImage(image.cast(VIPS_FORMAT_UCHAR).copy(
                                  vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))),
                              TwImageFileType::PNG);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the data folder
    // outlives every use of the collection.
    testing_support::ScopedDataFolder m_data;
};
