/*
 * Turns libcurl result codes into user-facing messages. A table holds untranslated English texts
 * keyed by code, and TwCurlErrorText translates the matching entry at call time and appends the
 * code in brackets. Codes outside the table's range get a generic "unexpected" text instead. The
 * two TwTransferFailedText overloads build a short message for a transfer that has no text of its
 * own, with or without an HTTP status.
 */
#include "TwTransferErrorTexts.h"

#include <wx/intl.h>

#include <map>

namespace {

// Untranslated texts by libcurl result code. Codes without an entry up to
// 67 have an empty text; 0, 68 to 78 and codes outside 1..79 are
// "unexpected".
const std::map<int, const char*>& Texts() {
    // Built once on the first call as a function-local static, so every later call shares the same
    // map. wxTRANSLATE only marks each literal for message extraction and leaves it as is, so the
    // map holds source texts and translation happens at lookup. Keys inside 1..67 are sparse: 4,
    // 10, 24, 44, 46 and 50 have no entry.
    static const std::map<int, const char*> texts = {
        {1, wxTRANSLATE("The specified protocol is not supported. Please check your server settings and try again. If you are sure you have selected the correct protocol, please contact the server administrator.")},
        {2, wxTRANSLATE("An internal error occurred. If this problem persists, please save any work and restart the application.")},
        {3, wxTRANSLATE("The URL is not properly formatted.")},
        {5, wxTRANSLATE("The program could not find the proxy host you are trying to use. Double-check your proxy settings to make sure everything is entered correctly.")},
        {6, wxTRANSLATE("The program could not find the specified server. Check your server settings. If you are sure you have entered the correct information, contact the server administrator.")},
        {7, wxTRANSLATE("There was a problem connecting to your host or proxy. Please check your server settings and try again. If you are sure you have entered the correct information, please contact your network administrator or the server administrator.")},
        {8, wxTRANSLATE("The program got a strange or invalid response from the server. This is probably due to a configuration error on the remote server.")},
        {9, wxTRANSLATE("Access denied. Make sure you have entered the correct login information in your server settings and try again. If you are sure you have entered the correct information, contact the server administrator to resolve this issue.")},
        {11, wxTRANSLATE("The program sent the password to your server, but received an abnormal response. If this problem persists, please contact the server administrator.")},
        {12, wxTRANSLATE("The Program sent the username to your server, but received an abnormal response. If this problem persists, contact the server administrator.")},
        {13, wxTRANSLATE("Your server did not send back a usable response back when trying to use PASV or EPSV, and therefore the program cannot continue. Something may not be configured correctly on your server.")},
        {14, wxTRANSLATE("Failed to parse a server 227-line response to a PASV command.")},
        {15, wxTRANSLATE("An internal failure to look up the host used for the new connection.")},
        {16, wxTRANSLATE("Your server sent a bad return code when trying to use PASV or EPSV, and therefore the program cannot continue. Something may not be configured correctly on your server. Please contact the server administrator.")},
        {17, wxTRANSLATE("Received an error when trying to set the transfer mode to binary. Please contact the server administrator to resolve this issue.")},
        {18, wxTRANSLATE("Warning, a file transfer was shorter or longer than expected. This warning is not uncommon for a transfer that you paused and resumed and need not indicate a problem. In any other situation, the warning should not be ignored, but try tranfering the file again.")},
        {19, wxTRANSLATE("Received an abnormal reply to a RETR command. This happens e.g. when the server sends fewer bytes than expected. Typical situations are listings of empty directories or downloads of hidden file (filename starting with a '.').")},
        {20, wxTRANSLATE("After completing the file transfer, the FTP server did not respond with a proper 'Transfer successful' code. Your files may have been transferred properly, but this indicates a problem on the server. You should contact your host provider if problems persist.")},
        {21, wxTRANSLATE("When sending custom QUOTE commands to the remote server, one of the commands returned a 400 or higher error code.")},
        {22, wxTRANSLATE("The HTTP server returns a 400 or higher error code.")},
        {23, wxTRANSLATE("There was an error writing to a local file. It may be locked by another program, the path may not exists or you may not have sufficient permissions.")},
        {25, wxTRANSLATE("The server denied the STOR operation. Please check your login information in your server settings. If you are sure you have entered the correct information, check your permissions with the server administrator.")},
        {26, wxTRANSLATE("An error occurred while trying to read a local file. Please restart the program and try again.")},
        {27, wxTRANSLATE("Out of memory. A memory allocation request failed. Restart the program and try again.")},
        {28, wxTRANSLATE("Sorry, the action you are trying to complete has timed out.")},
        {29, wxTRANSLATE("Failed to set ASCII transfer type (TYPE A). If this problem persists, please contact the server administrator.")},
        {30, wxTRANSLATE("The  server returned and error on the PORT command. Check the settings for this server and try again using PASSIVE FTP mode.")},
        {31, wxTRANSLATE("Your server returned an error when sending the REST command. Please contact the server administrator, as this indicates a problem with the server.")},
        {32, wxTRANSLATE("The FTP 'SIZE' command returned an error. Please contact the server administrator to make sure their FTP server supports it.")},
        {33, wxTRANSLATE("The HTTP server does not support or accept range requests.")},
        {34, wxTRANSLATE("An error occurred that was probably caused by an internal mix-up. Please restart Ferrylink and try again.")},
        {35, wxTRANSLATE("There has been a problem negotiating an SSL or TLS connection. The program cannot continue. Please contact your hosting host provider.")},
        {36, wxTRANSLATE("Attempting FTP resume beyond file size.")},
        {37, wxTRANSLATE("A file given with FILE:// could not be opened. Most probably because the file path does not identify an existing file or permission is denied.")},
        {38, wxTRANSLATE("LDAP cannot bind. LDAP bind operation failed.")},
        {39, wxTRANSLATE("LDAP search failed.")},
        {40, wxTRANSLATE("The LDAP library was not found.")},
        {41, wxTRANSLATE("A required LDAP function was not found.")},
        {42, wxTRANSLATE("Aborted by callback function.")},
        {43, wxTRANSLATE("Internal error: A function was called with a bad parameter. Restart the program and try again. If the problem persists, please report this to technical support.")},
        {45, wxTRANSLATE("A specified outgoing interface could not be used.")},
        {47, wxTRANSLATE("Too many redirects.")},
        {48, wxTRANSLATE("Requested option for Telnet is not recognized/known.")},
        {49, wxTRANSLATE("A Telnet option string was illegally formatted.")},
        {51, wxTRANSLATE("Could not certify your server's SSL certificate. Please contact the server administrator to resolve this issue.")},
        {52, wxTRANSLATE("The program expected a response from your server, but your server did not respond. This could be caused by a communication problem. Reconnect to your server and try again.")},
        {53, wxTRANSLATE("The specified crypto engine was not found.")},
        {54, wxTRANSLATE("Failed setting the selected SSL crypto engine as default.")},
        {55, wxTRANSLATE("There was a problem sending data across the network. Check your system for firewalls and antivirus programs that may be blocking the program's network access.")},
        {56, wxTRANSLATE("There was a problem receiving data across the network. Check your system for firewalls and antivirus programs that may be blocking the program's network access. You could also try to change the Passive mode setting for this server.")},
        {57, wxTRANSLATE("That particular share is in use. Please reestablish a connection or try again later.")},
        {58, wxTRANSLATE("There is a problem with the local client certificate. Please check your security settings and/or contact your server administrator.")},
        {59, wxTRANSLATE("Could not use specified cipher.")},
        {60, wxTRANSLATE("Peer certificate cannot be authenticated with known CA certificates.")},
        {61, wxTRANSLATE("Unrecognized transfer encoding. Please check your connection and server settings and try again.")},
        {62, wxTRANSLATE("Invalid LDAP URL.")},
        {63, wxTRANSLATE("You have reached or exceeded your maximum file size or capacity.")},
        {64, wxTRANSLATE("Requested FTP SSL level failed.")},
        {65, wxTRANSLATE("Data rewind operation failed when doing a send operation.")},
        {66, wxTRANSLATE("Initiating the SSL Engine failed.")},
        {67, wxTRANSLATE("The remote server denied login. Your username and/or password is not correct, or attempting more concurrent connections than the server allows.")},
        {79, wxTRANSLATE("An unspecified error occurred during the SSH session. Restart the program and try again.")},
    };
    // Returned by reference, so the two Texts() calls in TwCurlErrorText see one map and comparing
    // find() with end() is valid.
    return texts;
}

}  // namespace

// Example in the source language: 28 gives the time-out text followed by " [28]". 70 gives "An
// unexpected error occurred: 70. [70]". 4 has no entry, so the text stays empty and the result is
// " [4]" with a leading space.
wxString TwCurlErrorText(int code) {
    // Stays empty when a code inside 1..67 has no table entry.
    wxString text;
    // Zero and negatives, anything above 79, and the gap 68..78 all take the generic text. Of the
    // codes above 67, only 79 reaches the lookup.
    if (code <= 0 || code > 79 || (code >= 68 && code <= 78)) {
        // The pattern is translated first and the code filled in afterwards, so a translated
        // pattern still receives the number through its %d.
        text = wxString::Format(wxGetTranslation("An unexpected error occurred: %d."), code);
    } else {
        // An ordered map lookup; a missing key leaves text empty instead of inserting anything.
        const auto found = Texts().find(code);
        // wxGetTranslation uses the current locale's catalogues and returns the English text
        // unchanged when no catalogue entry matches.
        if (found != Texts().end()) text = wxGetTranslation(found->second);
    }
    // The bracket pattern also goes through translation, so a catalogue can restyle it. The
    // arguments are always passed as the text first and the code second.
    return wxString::Format(wxGetTranslation("%s [%d]"), text, code);
}

// _() looks the pattern up at call time; for example, 7 gives "The transfer failed (error 7).".
wxString TwTransferFailedText(int code) { return wxString::Format(_("The transfer failed (error %d)."), code); }

// httpStatus is a long to match %ld; for example, code 22 with status 404 gives "The transfer
// failed (error 22, HTTP status 404).".
wxString TwTransferFailedText(int code, long httpStatus) {
    return wxString::Format(_("The transfer failed (error %d, HTTP status %ld)."), code, httpStatus);
}
