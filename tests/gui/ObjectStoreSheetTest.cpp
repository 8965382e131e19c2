// Publishing from the window to S3-compatible storage (the test run's Ceph
// gateway): the hosting settings sheet's storage form, its errors as typed,
// then the site going up and the address shown. Screenshots go to
// <build>/screenshots.
#include "GuiTestSupport.h"
#include "S3Gateway.h"
#include "TestSupport.h"
#include "TwAppDelegate.h"
#include "TwAppSettings.h"
#include "TwDataFolder.h"
#include "TwImageLibrary.h"
#include "TwMainFrame.h"
#include "TwObjectStoreLogins.h"
#include "TwPublishWindow.h"
#include "TwSiteCollection.h"
#include "TwTraceLog.h"

#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace fs = std::filesystem;

namespace {

class ObjectStoreSheetTest : public ::testing::Test {
protected:
    // Skips without a display or a running gateway. reset runs before the launch so the stores,
    // settings and logins come from this test's folder; the trace log is acquired before the
    // launch.
    void SetUp() override {
        if (!wxTheApp) GTEST_SKIP() << "no display";
        gateway = S3Gateway::fromFixture();
        if (!gateway) GTEST_SKIP() << "no S3 gateway (the s3_gateway fixture did not start)";
        reset();
        TwTraceLog::Acquire("Folioset", true);
        TwAppDelegate().applicationDidFinishLaunching();
    }
    // reset runs only when a gateway was found, because SetUp skipped before its own reset
    // otherwise. The trace log is released to match SetUp's Acquire.
    void TearDown() override {
        if (frame) {
            frame->Destroy();
            pump(100);
        }
        if (gateway) reset();
        TwTraceLog::ReleaseShared();
    }
    // Settings and object store logins are reloaded after the stores are released, so each test
    // reads them from its own data folder.
    static void reset() {
        releaseSharedStores();
        TwAppSettings::reloadSharedInstance();
        TwObjectStoreLogins::reloadShared();
    }
    // Returns null unless the open sheet has that name and is on the screen, so waiting on it
    // covers both the switch of sheet and its showing.
    wxDialog* sheetNamed(const char* name) {
        wxDialog* sheet = frame->publishing().openSheet();
        return sheet && sheet->GetName() == name && sheet->IsShownOnScreen() ? sheet : nullptr;
    }
    bool waitForSheet(const char* name) { return pumpUntil([&] { return sheetNamed(name) != nullptr; }); }
    template <class T>
    T* child(const char* name) {
        // Searches only inside the open sheet. It is null when no child has that name or the child
        // is of another type.
        return dynamic_cast<T*>(wxWindow::FindWindowByName(name, frame->publishing().openSheet()));
    }
    void screenshot(const std::string& name) {
        wxDialog* const sheet = frame->publishing().openSheet();
        // The pointer moves over the frame and then over the sheet, with a pump after each, so
        // both are painted before the screen is read.
        for (wxWindow* window : {static_cast<wxWindow*>(frame), static_cast<wxWindow*>(sheet)}) {
            if (!window) continue;
            window->Refresh();
            const wxRect rect = window->GetScreenRect();
            sim.MouseMove(rect.GetBottomRight() - wxPoint(4, 4));
            pump(200);
        }
        // Screen pixels are used because the sheet is a separate window. The area joins the frame
        // and the sheet, clipped to the display.
        wxRect area = frame->GetScreenRect();
        if (sheet) area.Union(sheet->GetScreenRect());
        area.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
        std::vector<unsigned char> rgb = ScreenPixels(area.x, area.y, area.width, area.height);
        ASSERT_FALSE(rgb.empty());
        const fs::path folder = FOLIOSET_SCREENSHOT_DIR;
        fs::create_directories(folder);
        // The image uses rgb's buffer as static data, and rgb lives until SaveFile returns.
        wxImage image(area.width, area.height, rgb.data(), true);
        EXPECT_TRUE(image.SaveFile(TwPathToString(folder / (name + ".png")), wxBITMAP_TYPE_PNG));
    }

    std::optional<S3Gateway> gateway;
    testing_support::ScopedDataFolder data;
    TwMainFrame* frame = nullptr;
    wxUIActionSimulator sim;
};

}  // namespace

TEST_F(ObjectStoreSheetTest, BindsASiteToABucketAndPublishesIt) {
    // A bucket of its own for this test on the gateway.
    const std::string bucket = gateway->newBucket("window");
    frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwSiteCollection::sharedSingleton(),
                            data.path() / "window.xml");
    frame->SetSize(wxSize(1080, 720));
    frame->Show();
    ASSERT_TRUE(pumpUntil([this] { return frame->IsShownOnScreen(); }));
    frame->controller().selectSiteNamed("Night Sky");
    pump(300);
    frame->controller().publishClick();
    ASSERT_TRUE(waitForSheet("hostingSettingsSheet"));

    auto* toStorage = child<wxRadioButton>("toObjectStore");
    ASSERT_TRUE(toStorage);
    // SetValue sends no event, so the radio event is sent by hand to switch the sheet to the
    // storage form.
    toStorage->SetValue(true);
    wxCommandEvent choose(wxEVT_RADIOBUTTON, toStorage->GetId());
    choose.SetEventObject(toStorage);
    toStorage->GetEventHandler()->ProcessEvent(choose);
    pump(100);
    ASSERT_TRUE(child<wxWindow>("objectStoreView")->IsShown());
    EXPECT_TRUE(child<wxWindow>("bucketAddress")->HasFocus());

    // Sent empty but for a wrong endpoint: each wrong field says why, the first takes the focus.
    child<wxTextCtrl>("endpoint")->SetValue("ftp://storage");
    child<wxTextCtrl>("secretKey")->SetFocus();
    pump(50);
    sim.Char(WXK_RETURN);
    pump(200);
    for (const char* error : {"bucketAddressError", "endpointError", "accessKeyIdError"})
        EXPECT_TRUE(child<wxStaticText>(error)->IsShown()) << error;
    // The focus moves to the first wrong field, the bucket address, even though Return was pressed
    // in the secret key field.
    EXPECT_TRUE(child<wxWindow>("bucketAddress")->HasFocus());
    screenshot("storage-1-errors");

    const std::string url = "s3://" + bucket + "/night/";
    child<wxTextCtrl>("bucketAddress")->SetValue(url);
    child<wxTextCtrl>("endpoint")->SetValue(gateway->endpoint);
    child<wxTextCtrl>("region")->SetValue(gateway->region);
    child<wxTextCtrl>("accessKeyId")->SetValue(gateway->accessKey);
    child<wxTextCtrl>("secretKey")->SetValue(gateway->secret);
    child<wxCheckBox>("makePublic")->SetValue(true);
    pump(100);
    for (const char* error : {"bucketAddressError", "endpointError", "accessKeyIdError"})
        EXPECT_FALSE(child<wxStaticText>(error)->IsShown()) << error;
    screenshot("storage-2-filled");
    child<wxTextCtrl>("secretKey")->SetFocus();
    pump(50);
    // Submitting valid values saves the binding and starts publishing; the view-site sheet appears
    // when that ends.
    sim.Char(WXK_RETURN);

    ASSERT_TRUE(waitForSheet("viewSiteSheet"));
    const auto site = TwSiteCollection::sharedSingleton()->getSiteByName("Night Sky");
    EXPECT_EQ(site->publishTo(), wxString::FromUTF8(url));
    const std::vector<wxString> shown = frame->publishing().controller().statusLines();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Uploaded file: index.html"), shown.end());
    // The shown address is the endpoint, then /, then the bucket, then night/index.html.
    EXPECT_EQ(child<wxStaticText>("siteAddress")->GetLabel(),
              wxString::FromUTF8(gateway->endpoint + "/" + bucket + "/night/index.html"));
    screenshot("storage-3-done");
    const fs::path generated = TwStringToPath(site->settings().outputDir);
    const auto objects = gateway->objects(bucket);
    ASSERT_TRUE(objects.count("night/index.html"));
    // Escape closes the sheet, and the wait makes sure no sheet is open before it is reopened.
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return frame->publishing().openSheet() == nullptr; }));

    // The sheet opens on the storage again, the secret remembered.
    frame->publishing().showHostingSettings(*site);
    ASSERT_TRUE(waitForSheet("hostingSettingsSheet"));
    EXPECT_EQ(child<wxTextCtrl>("bucketAddress")->GetValue(), wxString::FromUTF8(url));
    // On reopening, the bucket address comes back but the secret key field is empty.
    EXPECT_TRUE(child<wxTextCtrl>("secretKey")->GetValue().empty());
    screenshot("storage-4-again");
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return frame->publishing().openSheet() == nullptr; }));
}
