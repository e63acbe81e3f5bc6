#pragma once

// Fixed addresses of the program. They are settings of the build, not of the user.
namespace Settings {

// The donation page opened by the about window.
inline constexpr const char* kIndirizzoDonazione = "https://www.bruvallina.it/dona/";

}  // namespace Settings
