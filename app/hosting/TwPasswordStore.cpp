/*
 * Stores, reads and deletes account passwords in the desktop keyring through libsecret, each item
 * identified by the service and email attributes of one schema. usesKeyring probes once per
 * process whether the session bus already has an owner for the Secret Service name, without
 * launching a bus or the service. save, load and remove are synchronous calls. Their failures are
 * reported through return values, and save and load also log them.
 */
#include "TwPasswordStore.h"
#include "TwText.h"

#include "TwTraceLog.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>

namespace {

const SecretSchema* schema() {
    // Built once as a function-local static; the attribute list ends with a null-named entry, as
    // libsecret requires.
    static const SecretSchema kSchema = {
        "com.tarnwicksoftware.Folioset.HostingAccount",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"email", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &kSchema;
}


// GLib would start a bus of its own (autolaunch) when none is known: only
// an existing session bus is asked.
bool sessionBusKnown() {
    // Either a bus address in the environment or a bus socket under XDG_RUNTIME_DIR counts; ec
    // keeps filesystem errors from throwing, and an error counts as no socket.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// Whether the Secret Service's name is owned now (asking does not start it).
bool secretServiceRuns() {
    if (!sessionBusKnown()) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    // Asks the bus daemon whether the name has an owner, waiting up to 3000 ms; any failure leaves
    // owned FALSE.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 3000, nullptr,
        &error);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    g_object_unref(bus);
    return owned;
}

}  // namespace

namespace TwPasswordStore {

bool usesKeyring() {
    // Probed once; a Secret Service started later in the process is not seen.
    static const bool runs = secretServiceRuns();
    return runs;
}

bool save(const wxString& service, const wxString& email, const wxString& password, std::string* error) {
    // The label is only for display; items are found by the attributes, not the label.
    const std::string label = "Skybin password for " + TwUtf8(email) + " at " + TwUtf8(service);
    GError* failure = nullptr;
    // secret_password_store_sync replaces an existing item with the same attributes, so saving
    // again updates the account's entry.
    const gboolean stored =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), TwUtf8(password).c_str(), nullptr,
                                   &failure, "service", TwUtf8(service).c_str(), "email", TwUtf8(email).c_str(), nullptr);
    if (!stored) {
        // Falls back to a fixed message when libsecret gives no error object.
        const std::string why = failure ? failure->message : "the keyring refused the password";
        TS_LOG(TS_ERROR, wxString::FromUTF8("Cannot store a password in the keyring: " + why));
        if (error) *error = why;
    }
    g_clear_error(&failure);
    return stored;
}

std::optional<wxString> load(const wxString& service, const wxString& email) {
    GError* failure = nullptr;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &failure, "service", TwUtf8(service).c_str(), "email",
                                                TwUtf8(email).c_str(), nullptr);
    // A read error is logged; the secret is then null, so the result is none.
    if (failure) {
        TS_LOG(TS_ERROR, wxString::FromUTF8(std::string("Cannot read the keyring: ") + failure->message));
        g_clear_error(&failure);
    }
    if (!secret) return std::nullopt;
    const wxString password = wxString::FromUTF8(secret);
    // The password is copied into a wxString before the libsecret buffer is freed.
    secret_password_free(secret);
    return password;
}

bool remove(const wxString& service, const wxString& email) {
    GError* failure = nullptr;
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &failure, "service", TwUtf8(service).c_str(),
                                                        "email", TwUtf8(email).c_str(), nullptr);
    // The error is discarded, so false means either nothing was removed or the keyring could not
    // be reached.
    g_clear_error(&failure);
    return removed;
}

}  // namespace TwPasswordStore
