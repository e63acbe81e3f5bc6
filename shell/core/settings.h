#pragma once

#include <chrono>

// Fixed addresses of the program. They are settings of the build, not of the user.
namespace Settings {

// The donation page opened by the about window.
inline constexpr const char* kIndirizzoDonazione = "https://www.bruvallina.it/dona/";

// The version check: a page whose answer proves that the site is reachable,
// the file that begins with the newest version's number, and the page the
// user is sent to for the download.
inline constexpr const char* kIndirizzoProvaConnessione = "https://www.bruvallina.it/";
inline constexpr const char* kIndirizzoVersione = "https://www.bruvallina.it/VersioneBruvallina.txt";
inline constexpr const char* kIndirizzoDownload = "https://www.bruvallina.it/";
inline constexpr std::chrono::milliseconds kAttesaProvaConnessione{1000};
inline constexpr std::chrono::milliseconds kAttesaVersione{30000};

}  // namespace Settings
